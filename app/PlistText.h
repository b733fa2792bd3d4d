// Text out of the library's records as the toolkit's strings.
#ifndef RESTAVIO_PLIST_TEXT_H
#define RESTAVIO_PLIST_TEXT_H

#include <plist/plist.h>
#include <wx/string.h>

// The string of a plist string node; empty for null, other node types and "".
wxString PlistText(plist_t node);
// UTF-8 text as a toolkit string; empty for null.
wxString Utf8ToText(const char *utf8);

#endif
