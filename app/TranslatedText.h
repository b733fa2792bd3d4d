// The catalogue's text for a source text written in UTF-8.
#ifndef RESTAVIO_TRANSLATED_TEXT_H
#define RESTAVIO_TRANSLATED_TEXT_H

#include <wx/intl.h>
#include <wx/string.h>

// For texts with quotation marks or ellipses, marked with wxTRANSLATE: `_()`
// would read the source text in the process's locale, which may be plain
// ASCII, and make it empty.
inline wxString Translated(const char *utf8)
{
    return wxGetTranslation(wxString::FromUTF8(utf8));
}

#endif
