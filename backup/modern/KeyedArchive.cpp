// Keyed-archive reading on top of libplist.
#include "KeyedArchive.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zvib {

namespace {

std::optional<std::string> StringValue(plist_t node)
{
    // No value means the node is absent or of another type, which lets String() go on to try the
    // dictionary form. A string node without text still counts as a string and gives "".
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    if (!text)
        return std::string();
    return std::string(text, static_cast<size_t>(length));
}

std::optional<std::string> DataValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        return std::nullopt;
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(node, &length);
    if (!bytes)
        return std::string();
    // The explicit length matters because raw bytes such as digests may contain zeros.
    return std::string(bytes, static_cast<size_t>(length));
}

}  // namespace

KeyedArchive::KeyedArchive(const void *data, size_t size, const PlistLimits &limits)
{
    plist_t tree = ParsePlistBounded(data, size, limits);
    // The tree is handed to its owner before any check, so the early returns below cannot leak it.
    // objects_ and root_ only point into this tree and must not be freed separately.
    tree_.reset(tree);
    if (!tree || plist_get_node_type(tree) != PLIST_DICT)
        return;
    plist_t objects = plist_dict_get_item(tree, "$objects");
    plist_t top = plist_dict_get_item(tree, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return;
    // Has to be set before Resolve is called below, since that looks UIDs up in objects_. On each
    // early return root_ stays null, and that is what makes valid() false.
    objects_ = objects;
    plist_t rootRef = plist_dict_get_item(top, "root");
    if (!rootRef)
        return;
    root_ = Resolve(rootRef);
}

plist_t KeyedArchive::Resolve(plist_t node) const
{
    // Null and plain nodes pass straight through, so callers can hand over the result of a look-up
    // without testing it first.
    if (!node || plist_get_node_type(node) != PLIST_UID)
        return node;
    if (!objects_)
        return nullptr;
    uint64_t index = 0;
    plist_get_uid_val(node, &index);
    // Compared at 64 bits, before the index is narrowed for plist_array_get_item: 4294967296 would
    // otherwise wrap to 0 and pick the first object.
    if (index >= plist_array_get_size(objects_))
        return nullptr;
    plist_t target = plist_array_get_item(objects_, static_cast<uint32_t>(index));
    // A UID that points at a UID would let a crafted archive loop forever.
    if (target && plist_get_node_type(target) == PLIST_UID)
        return nullptr;
    return target;
}

plist_t KeyedArchive::Member(plist_t object, const char *key) const
{
    if (!object || plist_get_node_type(object) != PLIST_DICT)
        return nullptr;
    // A direct entry wins over the two arrays, even when its UID resolves to null.
    if (plist_t own = plist_dict_get_item(object, key))
        return Resolve(own);
    // An archived dictionary keeps its keys and values in two arrays.
    plist_t keys = plist_dict_get_item(object, "NS.keys");
    plist_t values = plist_dict_get_item(object, "NS.objects");
    if (!keys || !values || plist_get_node_type(keys) != PLIST_ARRAY || plist_get_node_type(values) != PLIST_ARRAY)
        return nullptr;
    // The shorter array sets the limit, so a key without a value, or a value without a key, is
    // never reached.
    const uint32_t n = std::min(plist_array_get_size(keys), plist_array_get_size(values));
    for (uint32_t i = 0; i < n; ++i) {
        // Keys may be UIDs themselves and are resolved before comparing. Keys that are not strings
        // are skipped, and the first match wins.
        const std::optional<std::string> name = StringValue(Resolve(plist_array_get_item(keys, i)));
        if (name && *name == key)
            return Resolve(plist_array_get_item(values, i));
    }
    return nullptr;
}

std::optional<int64_t> KeyedArchive::Integer(plist_t object, const char *key) const
{
    plist_t node = Member(object, key);
    if (!node)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return static_cast<int64_t>(v);  // negative numbers come back two's complement
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        // The bounds lie just inside the int64_t range, so the cast below is defined. Unlike
        // AppleSecondsFromReal, a value out of range gives no result here instead of a clamped
        // one.
        if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18)
            return std::nullopt;
        return static_cast<int64_t>(v);
    }
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return v ? 1 : 0;
    }
    default: return std::nullopt;
    }
}

std::optional<std::string> KeyedArchive::String(plist_t object, const char *key) const
{
    plist_t node = Member(object, key);
    if (auto s = StringValue(node))
        return s;
    // Member has already followed the UID to the dictionary; the second Member call follows
    // another one if "NS.string" is itself a reference.
    if (node && plist_get_node_type(node) == PLIST_DICT)
        return StringValue(Member(node, "NS.string"));
    return std::nullopt;
}

std::optional<std::string> KeyedArchive::Data(plist_t object, const char *key) const
{
    plist_t node = Member(object, key);
    if (auto d = DataValue(node))
        return d;
    if (node && plist_get_node_type(node) == PLIST_DICT)
        return DataValue(Member(node, "NS.data"));
    return std::nullopt;
}

std::string KeyedArchive::ClassName(plist_t object) const
{
    // Member follows the "$class" UID to the class dictionary. "$classname" is then read without
    // resolving, so only a string stored directly there is accepted.
    plist_t cls = Member(object, "$class");
    auto name = StringValue(cls && plist_get_node_type(cls) == PLIST_DICT ? plist_dict_get_item(cls, "$classname")
                                                                          : nullptr);
    return name ? *name : std::string();
}

std::optional<ManifestFileInfo> DecodeManifestFile(const void *data, size_t size)
{
    KeyedArchive archive(data, size, kManifestFileLimits);
    plist_t file = archive.root();
    // valid() is tested first, so the type is never asked of a null root.
    if (!archive.valid() || plist_get_node_type(file) != PLIST_DICT)
        return std::nullopt;

    ManifestFileInfo info;
    // Limits to the 32-bit range instead of wrapping: -1 gives 0, and 5000000000 gives 4294967295.
    auto clampU32 = [](int64_t v) -> uint32_t {
        return v < 0                                            ? 0u
            : v > int64_t(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                : static_cast<uint32_t>(v);
    };
    // From here on, an entry that is absent or of an unsuitable type leaves its field at the
    // default and does not fail the decoding. A negative size counts as 0.
    if (auto v = archive.Integer(file, "Size"))
        info.size = *v < 0 ? 0 : static_cast<uint64_t>(*v);
    // The cast keeps the low 16 bits; a regular file's mode such as 33188 (octal 100644) fits
    // unchanged.
    if (auto v = archive.Integer(file, "Mode"))
        info.mode = static_cast<uint16_t>(*v);
    if (auto v = archive.Integer(file, "InodeNumber"))
        info.inode = static_cast<uint64_t>(*v);
    if (auto v = archive.Integer(file, "UserID"))
        info.userId = clampU32(*v);
    if (auto v = archive.Integer(file, "GroupID"))
        info.groupId = clampU32(*v);
    if (auto v = archive.Integer(file, "LastModified"))
        info.lastModified = *v;
    if (auto v = archive.Integer(file, "LastStatusChange"))
        info.lastStatusChange = *v;
    if (auto v = archive.Integer(file, "Birth"))
        info.birth = *v;
    if (auto v = archive.Integer(file, "ProtectionClass"))
        info.protectionClass = static_cast<uint8_t>(*v);
    if (auto v = archive.String(file, "Target"))
        info.linkTarget = *v;
    if (auto v = archive.Data(file, "Digest"))
        info.digest = *v;
    if (auto v = archive.Data(file, "EncryptionKey"))
        info.encryptionKey = *v;
    return info;
}

std::string ManifestDataForm(const std::string &bytes)
{
    bool printable = true;
    for (unsigned char c : bytes) {
        // A single byte outside the range switches the whole string to hexadecimal, not just that
        // byte. An empty string stays empty.
        if (c < 32 || c > 127) {
            printable = false;
            break;
        }
    }
    if (printable)
        return bytes;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned bytes keep both table indexes within 0 to 15. High digit first, the bytes 65 and 10
    // become "410A".
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace zvib
