// Where a line may break inside a run without blanks (Chinese, Japanese):
// not before a closing mark or small kana, not after an opening bracket.
#ifndef RESTAVIO_LINE_BREAKS_H
#define RESTAVIO_LINE_BREAKS_H

#include <wx/string.h>

// True when a line may end before text[at] (0 < at < length).
bool MayBreakBefore(const wxString &text, size_t at);

// The break at or before `at` that MayBreakBefore allows, but not at or
// before `lineStart`: there `at` itself is taken, so every line keeps a
// character.
size_t AllowedBreak(const wxString &text, size_t lineStart, size_t at);

#endif
