// The fields of one record dictionary of the library's RecordList, read by
// the item makers of the categories: each reads its key's node when it is
// there and of the expected type, else gives an empty value.
#ifndef RESTAVIO_RECORD_FIELDS_H
#define RESTAVIO_RECORD_FIELDS_H

#include <plist/plist.h>
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <string_view>

// The key's node; null when the dictionary or the key is not there.
plist_t RecordItem(plist_t dict, const char *key);
// A string as the toolkit's text.
wxString RecordText(plist_t dict, const char *key);
// A string node's UTF-8 bytes, by their length; "" for anything else. The
// view lives as long as the node.
std::string_view Utf8Of(plist_t node);
std::string_view RecordUtf8(plist_t dict, const char *key);
uint64_t RecordUnsigned(plist_t dict, const char *key);
// A boolean that is there and true.
bool RecordFlag(plist_t dict, const char *key);
// The stored file's path as the file system has it: the library adds the
// exact bytes when they are not UTF-8 (a backup folder with a Latin-1 name),
// which the shown text cannot carry.
std::string RecordStoredPath(plist_t dict);

#endif
