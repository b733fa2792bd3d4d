// The URI SQLite opens a local path by.
#include "SqliteHandles.h"

namespace zvib {

// Builds the URI in one pass over the path's bytes, copying plain ones and escaping the rest.
std::string SqliteFileUri(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    uri.reserve(path.size() + 16);
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            // A space, byte 0x20, becomes %20; the unsigned loop variable keeps bytes above 0x7F
            // valid as table indexes.
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

}  // namespace zvib
