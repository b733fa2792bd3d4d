// Stored names, stored-file paths and whole property-list files.
#include "Locator.h"

#include "Mbdb.h"
#include "ReadProblem.h"
#include "crypto/SecureBytes.h"
#include "ZVTool.h"

#include <gcrypt.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace zvib {

namespace {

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

plist_t ReadPlistFile(const std::string &path, const PlistLimits &limits, const char *insideFolder)
{
    uint64_t size = 0;
    ZVFile file(ZVOpenPlainFile(path.c_str(), insideFolder, &size));
    if (!file) {
        // A link, FIFO or device where a list should be is noted; a missing
        // file is simply absent.
        if (ZVIsFileExists(path.c_str()))
            NoteReadProblem(ReadRefused);
        return nullptr;
    }
    if (size == 0)
        return nullptr;
    if (size > limits.maxFileBytes) {
        NoteReadProblem(ReadRefused);
        return nullptr;
    }
    std::vector<char> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (...) {
        return nullptr;
    }
    // The file may have shrunk since its size was taken: parse what came.
    // It never reads past the size taken at the open.
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    file.reset();
    // The bytes in hand decide the encoding, so a file replaced between two
    // opens cannot be parsed with the wrong reader.
    return ParsePlistBounded(bytes.data(), got, limits);
}

plist_t ParsePlistBytes(const char *data, size_t size, const PlistLimits &limits)
{
    return ParsePlistBounded(data, size, limits);
}

}  // namespace zvib
