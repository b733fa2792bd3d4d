// Reading the fields of the library's record dictionaries.
#include "RecordFields.h"

#include "PlistText.h"
#include "ZV_IB_Keys.h"

plist_t RecordItem(plist_t dict, const char *key)
{
    return dict ? plist_dict_get_item(dict, key) : nullptr;
}

wxString RecordText(plist_t dict, const char *key)
{
    return PlistText(RecordItem(dict, key));
}

std::string_view Utf8Of(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::string_view();
    uint64_t length = 0;
    // The pointer leads into the node's own buffer, so nothing is copied or freed here.
    const char *bytes = plist_get_string_ptr(node, &length);
    return bytes ? std::string_view(bytes, size_t(length)) : std::string_view();
}

std::string_view RecordUtf8(plist_t dict, const char *key)
{
    return Utf8Of(RecordItem(dict, key));
}

uint64_t RecordUnsigned(plist_t dict, const char *key)
{
    plist_t node = RecordItem(dict, key);
    // Stays 0 for a missing key or another node type, so callers cannot tell a stored 0 from an
    // absent field.
    uint64_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_UINT)
        plist_get_uint_val(node, &value);
    return value;
}

bool RecordFlag(plist_t dict, const char *key)
{
    plist_t node = RecordItem(dict, key);
    uint8_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_BOOLEAN)
        plist_get_bool_val(node, &value);
    return value != 0;
}

std::string RecordStoredPath(plist_t dict)
{
    // The raw bytes come first, because the text form may not name the file exactly. Once a data
    // node is there its content decides, even when empty; the text path is read only when that
    // node is missing or of another type.
    plist_t bytes = RecordItem(dict, ZV_KEY_FILE_PATH_BYTES);
    if (bytes && plist_get_node_type(bytes) == PLIST_DATA) {
        uint64_t length = 0;
        const char *data = plist_get_data_ptr(bytes, &length);
        return data ? std::string(data, size_t(length)) : std::string();
    }
    return std::string(RecordUtf8(dict, ZV_KEY_FILE_PATH));
}
