// The encryption of a password-protected backup, written from the published
// description of the format: a keybag of class keys wrapped (RFC 3394) with
// a key derived from the password (PBKDF2), and every stored file encrypted
// with a key of its own (AES-256-CBC, zero IV, PKCS7 padding) whose wrapped
// form the manifest keeps.
#ifndef SAMPLE_BACKUP_ENCRYPTION_H
#define SAMPLE_BACKUP_ENCRYPTION_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sample {

struct EncryptionSettings {
    std::string password = "sample password";
    // ITER and DPIC. Tests use a few rounds; devices use 10,000 and 10,000,000.
    uint32_t iterations = 8;
    // Unset: a keybag of an older device, without the SHA-256 step (no DPSL).
    std::optional<uint32_t> passcodeIterations = 8;
    // The class Manifest.db is encrypted with (current format).
    uint32_t manifestClass = 4;
};

// Rounds that devices use, for benchmarks.
EncryptionSettings RealDeviceRounds();

// Primitives, each a direct use of libgcrypt (checked against published
// vectors in the tests).
std::string Pbkdf2(int hashAlgorithm, const std::string &password, const std::string &salt, uint32_t rounds,
                   size_t length);
std::string AesKeyWrap(const std::string &kek, const std::string &key);
// AES-256-CBC with a zero IV; `pad` adds PKCS7 padding, without it the
// plaintext must be whole blocks.
std::string AesCbcEncrypt(const std::string &key, const std::string &plain, bool pad);

// The keys of one encrypted backup, made from fixed seeds so a fixture is
// the same on every run.
class BackupEncryption {
public:
    explicit BackupEncryption(const EncryptionSettings &settings);

    // The "BackupKeyBag" data of Manifest.plist.
    const std::string &keybag() const { return keybag_; }
    // The "ManifestKey" data: 4-byte little-endian class, then the wrapped key.
    std::string manifestKey() const;

    // The contents encrypted with a new file key of the class; `keyField`
    // receives the record's key bytes (class, then the wrapped file key).
    std::string EncryptFile(const std::string &plain, uint32_t protectionClass, bool pad, std::string &keyField);
    std::string EncryptManifest(const std::string &plain) const;

    // The unwrapped class key of a class (tests use it to check the bag).
    const std::string &classKey(uint32_t protectionClass) const { return classKeys_.at(protectionClass); }

private:
    EncryptionSettings settings_;
    std::map<uint32_t, std::string> classKeys_;
    std::string manifestFileKey_;
    std::string keybag_;
    uint32_t nextSeed_ = 0;
};

}  // namespace sample

#endif
