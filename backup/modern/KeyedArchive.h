// Reading keyed archives: binary property lists whose objects live in one
// "$objects" array and point at each other by UID (the form of the `file`
// column of Manifest.db and of several device databases).
#ifndef ZV_MODERN_KEYEDARCHIVE_H
#define ZV_MODERN_KEYEDARCHIVE_H

#include "../PlistGuard.h"
#include "PlistTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zvib {

class KeyedArchive {
public:
    // Parses a binary (or XML) property list. Empty archive (valid() false)
    // when the bytes are not a keyed archive with a root object, or pass
    // the limits.
    KeyedArchive(const void *data, size_t size, const PlistLimits &limits = kDeviceListLimits);

    bool valid() const { return root_ != nullptr; }

    // The root object (usually a dictionary). Owned by the archive.
    plist_t root() const { return root_; }

    // A UID node becomes the object it points to; any other node is itself.
    // Null for a UID outside "$objects". Owned by the archive.
    plist_t Resolve(plist_t node) const;

    // The entry `key` of an object dictionary, UIDs followed; of an archived
    // dictionary ("NS.keys" and "NS.objects"), the value under that key.
    plist_t Member(plist_t object, const char *key) const;

    // Typed reads of an object's entry. An integer also accepts a real
    // (truncated) and a boolean; a string also an NSString dictionary
    // ("NS.string"); data also an NSData dictionary ("NS.data").
    std::optional<int64_t> Integer(plist_t object, const char *key) const;
    std::optional<std::string> String(plist_t object, const char *key) const;
    std::optional<std::string> Data(plist_t object, const char *key) const;

    // The "$classname" of an object's "$class", or "".
    std::string ClassName(plist_t object) const;

private:
    PlistTree tree_;
    plist_t objects_ = nullptr;
    plist_t root_ = nullptr;
};

// What the `file` column of Manifest.db says about one file.
struct ManifestFileInfo {
    uint64_t size = 0;
    uint16_t mode = 0;
    uint64_t inode = 0;
    uint32_t userId = 0;
    uint32_t groupId = 0;
    int64_t lastModified = 0;      // seconds since 1970
    int64_t lastStatusChange = 0;  // seconds since 1970
    int64_t birth = 0;             // seconds since 1970
    uint8_t protectionClass = 0;
    std::string linkTarget;
    std::string digest;         // raw bytes
    std::string encryptionKey;  // raw bytes
};

// Decodes the archive; nullopt when it is not an archived file description.
std::optional<ManifestFileInfo> DecodeManifestFile(const void *data, size_t size);

// Bytes in the manifest's data form: text when every byte lies in 32 to 127,
// otherwise upper-case hexadecimal, two digits per byte.
std::string ManifestDataForm(const std::string &bytes);

}  // namespace zvib

#endif
