// HTML escaping for the exported pages: other people's texts are written as
// text, and a note's stored HTML keeps only harmless formatting.
#ifndef RESTAVIO_HTML_EXPORT_H
#define RESTAVIO_HTML_EXPORT_H

#include <wx/string.h>

#include <string>

// Texts come from other people (messages, names, web titles): every cell is
// written as text, never as markup.
std::string EscapeHtml(const wxString &text);
std::string EscapeHtml(const std::string &utf8);

// Note bodies are stored HTML. Keeps formatting tags (without attributes),
// line breaks and lists from a fixed list, balanced; everything else is
// written as text.
std::string SanitizeNoteHtml(const std::string &utf8);

#endif
