// Stored names: the SHA-1 of a record's domain and path, in hex.
#include "StoredName.h"

#include "crypto/SecureBytes.h"

#include <gcrypt.h>

namespace zvib {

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

}  // namespace zvib
