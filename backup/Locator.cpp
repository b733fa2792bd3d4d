// Stored names, stored-file paths and whole property-list files.
#include "Locator.h"

#include "Mbdb.h"
#include "crypto/SecureBytes.h"
#include "ZVTool.h"

#include <gcrypt.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace zvib {

namespace {

// Files bigger than this are not property lists a backup writes; refusing
// them keeps a damaged file from exhausting memory.
constexpr uint64_t kMaxPlistBytes = 256ull * 1024 * 1024;

// A big-endian number of `width` bytes at p.
uint64_t BigEndian(const unsigned char *p, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | p[i];
    return value;
}

// True when a text object of a binary list holds a zero byte (or a zero
// UTF-16 unit). libplist reads such a dictionary key through a check that
// aborts the process, so these lists are refused before parsing. Each
// object is looked at once; objects the parser would reject are skipped.
bool BinaryTextHoldsZero(const unsigned char *data, size_t size)
{
    if (size < 8 + 32)
        return false;
    const unsigned char *trailer = data + size - 32;
    const size_t offsetWidth = trailer[6];
    const uint64_t objects = BigEndian(trailer + 8, 8);
    const uint64_t table = BigEndian(trailer + 24, 8);
    const size_t end = size - 32;
    if (offsetWidth < 1 || offsetWidth > 8 || table > end || objects > (end - table) / offsetWidth)
        return false;
    std::vector<bool> seen(end, false);
    for (uint64_t i = 0; i < objects; ++i) {
        const uint64_t offset = BigEndian(data + table + i * offsetWidth, offsetWidth);
        if (offset >= end || seen[offset])
            continue;
        seen[offset] = true;
        const unsigned type = data[offset] >> 4;
        if (type != 5 && type != 6)
            continue;
        uint64_t length = data[offset] & 0x0F;
        size_t at = offset + 1;
        if (length == 0x0F) {
            // The length follows as an integer object of 1, 2, 4 or 8 bytes.
            if (at >= end || (data[at] >> 4) != 1 || (data[at] & 0x0F) > 3)
                continue;
            const size_t width = size_t(1) << (data[at] & 0x0F);
            if (width > end - at - 1)
                continue;
            length = BigEndian(data + at + 1, width);
            at += 1 + width;
        }
        const uint64_t unit = type == 5 ? 1 : 2;
        if (length > (end - at) / unit)
            continue;
        for (uint64_t k = 0; k < length; ++k) {
            const unsigned char *c = data + at + k * unit;
            if (c[0] == 0 && (unit == 1 || c[1] == 0))
                return true;
        }
    }
    return false;
}

}  // namespace

void EnsureDigestReady()
{
    // One set-up for hashing and decryption: the secure memory pool must
    // exist before libgcrypt's initialisation is finished.
    EnsureCryptoReady();
}

void StoredNameDigest(std::string_view domain, std::string_view path, unsigned char digest[20])
{
    EnsureDigestReady();
    // Hashed as three pieces: no joined copy per record.
    gcry_buffer_t pieces[3] = {};
    pieces[0].data = const_cast<char *>(domain.data());
    pieces[0].len = domain.size();
    pieces[1].data = const_cast<char *>("-");
    pieces[1].len = 1;
    pieces[2].data = const_cast<char *>(path.data());
    pieces[2].len = path.size();
    if (gcry_md_hash_buffers(GCRY_MD_SHA1, 0, digest, pieces, 3) != 0) {
        std::string joined;
        joined.append(domain).append(1, '-').append(path);
        gcry_md_hash_buffer(GCRY_MD_SHA1, digest, joined.data(), joined.size());
    }
}

std::string StoredNameFromDigest(const unsigned char digest[20])
{
    static const char hex[] = "0123456789abcdef";
    std::string name(40, '0');
    for (int i = 0; i < 20; ++i) {
        name[2 * i] = hex[digest[i] >> 4];
        name[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    return name;
}

std::string StoredName(const std::string &domain, const std::string &path)
{
    unsigned char digest[20];
    StoredNameDigest(domain, path, digest);
    return StoredNameFromDigest(digest);
}

std::string StoredFilePath(const Mbdb &manifest, const std::string &storedName)
{
    const std::string &folder = manifest.backupFolder();
    if (manifest.storeLayout() == Mbdb::StoreLayout::Nested && storedName.size() > 2)
        return folder + storedName.substr(0, 2) + "/" + storedName;
    return folder + storedName;
}

std::string LocateStoredFile(const Mbdb &manifest, const std::string &relativePath)
{
    const Mbdb::MBFileRecord *record = manifest.FindRecord(relativePath);
    if (!record)
        return std::string();
    return StoredFilePath(manifest, record->storedName);
}

plist_t ReadPlistFile(const std::string &utf8Path)
{
    const uint64_t size = ZVGetFileSize(utf8Path.c_str());
    if (size == 0 || size > kMaxPlistBytes)
        return nullptr;

    std::vector<char> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (...) {
        return nullptr;
    }
    ZVFile file(ZVOpenFile(utf8Path.c_str(), "rb"));
    if (!file)
        return nullptr;
    // The file may have shrunk since its size was taken: parse what came.
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    file.reset();
    if (got == 0)
        return nullptr;

    return ParsePlistBytes(bytes.data(), got);
}

plist_t ParsePlistBytes(const char *data, size_t size)
{
    if (!data || size == 0 || size > kMaxPlistBytes)
        return nullptr;
    plist_t tree = nullptr;
    // The bytes in hand decide the encoding, so a file replaced between two
    // opens cannot be parsed with the wrong reader.
    if (size >= 8 && std::memcmp(data, "bplist00", 8) == 0) {
        if (!BinaryTextHoldsZero(reinterpret_cast<const unsigned char *>(data), size))
            plist_from_bin(data, static_cast<uint32_t>(size), &tree);
    }
    else
        plist_from_xml(data, static_cast<uint32_t>(size), &tree);
    return tree;
}

bool IsBinaryPlist(const std::string &utf8Path)
{
    ZVFile file(ZVOpenFile(utf8Path.c_str(), "rb"));
    if (!file)
        return false;
    char head[8];
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head)
        return false;
    return std::memcmp(head, "bplist00", 8) == 0;
}

}  // namespace zvib
