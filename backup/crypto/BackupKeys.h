// From the backup password to the class keys, and from a class key to the
// key of one stored file.
#ifndef ZV_CRYPTO_BACKUPKEYS_H
#define ZV_CRYPTO_BACKUPKEYS_H

#include "Keybag.h"
#include "SecureBytes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace zvib {

constexpr size_t kAesKeyBytes = 32;

// The unwrapped class keys of one backup, by protection class. Held in
// secure memory and wiped when the object goes.
class FileKeys {
public:
    // The class key, or nullptr when the keybag had none for the class.
    const SecureBytes *ClassKey(uint32_t protectionClass) const;
    void Add(uint32_t protectionClass, SecureBytes key) { keys_[protectionClass] = std::move(key); }
    bool empty() const { return keys_.empty(); }

private:
    std::map<uint32_t, SecureBytes> keys_;
};

// The key that unwraps the class keys: PBKDF2-HMAC-SHA256 over the password
// with DPSL/DPIC when the bag has DPSL, then PBKDF2-HMAC-SHA1 with SALT/ITER.
// Empty when libgcrypt failed or `cancel` (may be null) became true; it is
// looked at every few thousand rounds.
SecureBytes DerivePasscodeKey(const Keybag &bag, const char *password, size_t passwordLength,
                              const std::atomic<bool> *cancel = nullptr);

// RFC 3394 key unwrap of a 40-byte wrapped key into 32 bytes. Empty when the
// integrity check fails (a wrong key) or the input has the wrong length.
SecureBytes UnwrapKey(const unsigned char *kek, size_t kekSize, const std::string &wrapped);

enum class UnlockOutcome { Unlocked, WrongPassword, Damaged, Cancelled };

// Derives the passcode key and unwraps every passcode-wrapped class key into
// `keys`. A password that opens none of them is wrong; one that opens some
// but not all means the bag was changed. Cancelled when `cancel` became true
// during the derivation.
UnlockOutcome UnlockClassKeys(const Keybag &bag, const char *password, FileKeys &keys,
                              const std::atomic<bool> *cancel = nullptr);

// The key of one stored file from its record's key field (raw bytes: a
// 4-byte little-endian class followed by the 40-byte wrapped key, or the
// wrapped key alone) and the record's protection class. Empty when the
// field is malformed, the class has no key, or the key does not unwrap.
SecureBytes UnwrapFileKey(const FileKeys &keys, const std::string &keyField, uint32_t protectionClass);

}  // namespace zvib

#endif
