// The name a backup stores a device file under, made from its domain and
// path. Below the manifest: the manifest files its records by these names.
#ifndef ZV_STOREDNAME_H
#define ZV_STOREDNAME_H

#include <string>
#include <string_view>

namespace zvib {

// Makes the SHA-1 function ready for use; cheap after the first call.
void EnsureDigestReady();

// 40 lower-case hex digits: SHA-1 of domain + "-" + path.
std::string StoredName(const std::string &domain, const std::string &path);

// The SHA-1 digest behind StoredName, and the name written from a digest.
void StoredNameDigest(std::string_view domain, std::string_view path, unsigned char digest[20]);
std::string StoredNameFromDigest(const unsigned char digest[20]);

}  // namespace zvib

#endif
