// Where a line may break inside a run without blanks (Chinese, Japanese):
// not before a closing mark or small kana, not after an opening bracket.
#ifndef RESTAVIO_LINE_BREAKS_H
#define RESTAVIO_LINE_BREAKS_H

#include <wx/arrstr.h>
#include <wx/string.h>

class wxDC;

// True when a line may end before text[at] (0 < at < length).
bool MayBreakBefore(const wxString &text, size_t at);

// The break at or before `at` that MayBreakBefore allows, but not at or
// before `lineStart`: there `at` itself is taken, so every line keeps a
// character.
size_t AllowedBreak(const wxString &text, size_t lineStart, size_t at);

// The text broken into lines no wider than `width` in the DC's font: at its
// line breaks, then between words (an emoji-only word stays with the word
// before it), and inside a word longer than a line where the rules above
// allow. Measures each paragraph once, so long texts wrap in linear time.
wxArrayString WrapLines(wxDC &dc, const wxString &text, int width);

#endif
