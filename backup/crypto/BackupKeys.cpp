// Password derivation and key unwrapping, all through libgcrypt.
#include "BackupKeys.h"

#include <gcrypt.h>

#include <cstring>
#include <memory>

namespace zvib {

namespace {

struct CipherClose {
    void operator()(gcry_cipher_hd_t h) const
    {
        if (h)
            gcry_cipher_close(h);
    }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CipherClose>;

constexpr size_t kWrappedBytes = kAesKeyBytes + 8;

uint32_t Le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

const SecureBytes *FileKeys::ClassKey(uint32_t protectionClass) const
{
    const auto it = keys_.find(protectionClass);
    return it == keys_.end() ? nullptr : &it->second;
}

SecureBytes DerivePasscodeKey(const Keybag &bag, const char *password, size_t passwordLength)
{
    EnsureCryptoReady();
    // The password goes into secure memory first: libgcrypt then keeps its
    // own HMAC state there as well.
    SecureBytes secret(passwordLength ? passwordLength : 1);
    if (!secret.ok())
        return SecureBytes();
    if (passwordLength)
        std::memcpy(secret.data(), password, passwordLength);

    const unsigned char *input = secret.data();
    size_t inputLength = passwordLength;
    SecureBytes stretched;
    if (!bag.passcodeSalt.empty()) {
        stretched = SecureBytes(kAesKeyBytes);
        if (!stretched.ok() ||
            gcry_kdf_derive(input, inputLength, GCRY_KDF_PBKDF2, GCRY_MD_SHA256, bag.passcodeSalt.data(),
                            bag.passcodeSalt.size(), bag.passcodeIterations, stretched.size(), stretched.data()) != 0)
            return SecureBytes();
        input = stretched.data();
        inputLength = stretched.size();
    }
    SecureBytes key(kAesKeyBytes);
    if (!key.ok() ||
        gcry_kdf_derive(input, inputLength, GCRY_KDF_PBKDF2, GCRY_MD_SHA1, bag.salt.data(), bag.salt.size(),
                        bag.iterations, key.size(), key.data()) != 0)
        return SecureBytes();
    return key;
}

SecureBytes UnwrapKey(const unsigned char *kek, size_t kekSize, const std::string &wrapped)
{
    EnsureCryptoReady();
    if (wrapped.size() != kWrappedBytes || (kekSize != 16 && kekSize != 24 && kekSize != 32))
        return SecureBytes();
    const int algo = kekSize == 32 ? GCRY_CIPHER_AES256 : kekSize == 24 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES128;
    gcry_cipher_hd_t raw = nullptr;
    if (gcry_cipher_open(&raw, algo, GCRY_CIPHER_MODE_AESWRAP, GCRY_CIPHER_SECURE) != 0)
        return SecureBytes();
    Cipher cipher(raw);
    SecureBytes key(kAesKeyBytes);
    if (!key.ok() || gcry_cipher_setkey(cipher.get(), kek, kekSize) != 0)
        return SecureBytes();
    // The integrity check of the unwrap is what tells a wrong key.
    if (gcry_cipher_decrypt(cipher.get(), key.data(), key.size(), wrapped.data(), wrapped.size()) != 0)
        return SecureBytes();
    return key;
}

UnlockOutcome UnlockClassKeys(const Keybag &bag, const char *password, FileKeys &keys)
{
    const SecureBytes passcodeKey = DerivePasscodeKey(bag, password ? password : "",
                                                      password ? std::strlen(password) : 0);
    if (!passcodeKey.ok())
        return UnlockOutcome::Damaged;
    FileKeys opened;
    int failed = 0;
    for (const Keybag::ClassKey &entry : bag.classKeys) {
        if (!(entry.wrap & Keybag::kWrappedByPasscode))
            continue;
        SecureBytes key = UnwrapKey(passcodeKey.data(), passcodeKey.size(), entry.wrappedKey);
        if (key.ok())
            opened.Add(entry.protectionClass, std::move(key));
        else
            ++failed;
    }
    if (opened.empty())
        return UnlockOutcome::WrongPassword;
    if (failed)
        return UnlockOutcome::Damaged;
    keys = std::move(opened);
    return UnlockOutcome::Unlocked;
}

SecureBytes UnwrapFileKey(const FileKeys &keys, const std::string &keyField, uint32_t protectionClass)
{
    std::string wrapped;
    uint32_t prefixClass = 0;
    if (keyField.size() == kWrappedBytes + 4) {
        prefixClass = Le32(reinterpret_cast<const unsigned char *>(keyField.data()));
        wrapped = keyField.substr(4);
    } else if (keyField.size() == kWrappedBytes) {
        wrapped = keyField;
    } else {
        return SecureBytes();
    }
    // The record's class decides; the prefix only helps a record without one.
    const SecureBytes *classKey = keys.ClassKey(protectionClass);
    if (!classKey && prefixClass)
        classKey = keys.ClassKey(prefixClass);
    if (!classKey)
        return SecureBytes();
    return UnwrapKey(classKey->data(), classKey->size(), wrapped);
}

}  // namespace zvib
