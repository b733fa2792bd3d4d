// Plist strings and UTF-8 as toolkit strings.
#include "PlistText.h"

#include <cstdlib>

wxString PlistText(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return wxString();
    char *value = nullptr;
    plist_get_string_val(node, &value);
    wxString text = value ? wxString::FromUTF8(value) : wxString();
    // plist_get_string_val hands over an allocated copy of the string, so it is freed here, after
    // the conversion has read it.
    std::free(value);
    return text;
}

wxString Utf8ToText(const char *utf8)
{
    return utf8 ? wxString::FromUTF8(utf8) : wxString();
}
