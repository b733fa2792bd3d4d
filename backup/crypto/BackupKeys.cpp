// Password derivation and key unwrapping, all through libgcrypt.
#include "BackupKeys.h"

#include "ZVCipherHandle.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zvib {

namespace {

// Turns a password into class keys, and a class key into the key of one file. UnlockClassKeys has
// DerivePasscodeKey stretch the password, then unwraps the keybag's passcode-wrapped entries with
// the result and fills a FileKeys. UnwrapFileKey later picks a class key from that object and
// unwraps the file's key with it. Failures travel as empty SecureBytes, so callers test ok(), and
// only UnlockClassKeys tells the causes apart.
constexpr size_t kWrappedBytes = kAesKeyBytes + 8;

// Rounds between two looks at the cancel flag: a few milliseconds.
constexpr uint32_t kRoundsPerLook = 4096;

struct DigestClose {
    void operator()(gcry_md_hd_t h) const
    {
        if (h)
            gcry_md_close(h);
    }
};
using Digest = std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, DigestClose>;

// PBKDF2 (RFC 8018) with HMAC over `md`, the rounds counted here so that a
// cancel can end it: libgcrypt's own derivation cannot be interrupted.
// The HMAC state and every intermediate block live in secure memory.
bool Pbkdf2(int md, const unsigned char *password, size_t passwordLength, const std::string &salt, uint32_t rounds,
            SecureBytes &out, const std::atomic<bool> *cancel)
{
    const size_t hashLength = gcry_md_get_algo_dlen(md);
    gcry_md_hd_t raw = nullptr;
    // Zero rounds are refused because the first round runs before the counting loop and would be
    // done anyway.
    if (hashLength == 0 || rounds == 0 || gcry_md_open(&raw, md, GCRY_MD_FLAG_HMAC | GCRY_MD_FLAG_SECURE) != 0)
        return false;
    Digest hmac(raw);
    if (gcry_md_setkey(hmac.get(), passwordLength ? password : reinterpret_cast<const unsigned char *>(""),
                       passwordLength) != 0)
        return false;
    SecureBytes u(hashLength), t(hashLength);
    if (!u.ok() || !t.ok())
        return false;
    // Each pass makes one hash-sized block, numbered from 1 as the standard requires. For 32
    // bytes, SHA-256 needs one pass; SHA-1 gives 20 bytes a pass and needs two, the second
    // supplying only 12.
    for (size_t done = 0, block = 1; done < out.size(); done += hashLength, ++block) {
        const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        gcry_md_reset(hmac.get());
        gcry_md_write(hmac.get(), salt.data(), salt.size());
        gcry_md_write(hmac.get(), index, sizeof index);
        // Reading finishes the hash and returns libgcrypt's own buffer, so the value is copied out
        // before the next reset. A reset keeps the HMAC key, which is why the key is set only
        // once.
        std::memcpy(u.data(), gcry_md_read(hmac.get(), md), hashLength);
        std::memcpy(t.data(), u.data(), hashLength);
        for (uint32_t round = 1; round < rounds; ++round) {
            // With 10000 rounds the flag is looked at when the counter is 4096 and 8192, and again
            // in each further block.
            if (round % kRoundsPerLook == 0 && cancel && cancel->load(std::memory_order_relaxed))
                return false;
            gcry_md_reset(hmac.get());
            gcry_md_write(hmac.get(), u.data(), hashLength);
            std::memcpy(u.data(), gcry_md_read(hmac.get(), md), hashLength);
            // The block is the XOR of all rounds' outputs, while u carries the latest output into
            // the next round.
            for (size_t i = 0; i < hashLength; ++i)
                t.data()[i] ^= u.data()[i];
        }
        std::memcpy(out.data() + done, t.data(), std::min(hashLength, out.size() - done));
    }
    return true;
}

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

SecureBytes DerivePasscodeKey(const Keybag &bag, const char *password, size_t passwordLength,
                              const std::atomic<bool> *cancel)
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
    // The bag's salt decides whether there are one or two stages. The second stage takes the 32
    // stretched bytes as its password, and stretched is declared outside this block because input
    // still points into it afterwards.
    if (!bag.passcodeSalt.empty()) {
        stretched = SecureBytes(kAesKeyBytes);
        if (!stretched.ok() ||
            !Pbkdf2(GCRY_MD_SHA256, input, inputLength, bag.passcodeSalt, bag.passcodeIterations, stretched, cancel))
            return SecureBytes();
        input = stretched.data();
        inputLength = stretched.size();
    }
    SecureBytes key(kAesKeyBytes);
    if (!key.ok() || !Pbkdf2(GCRY_MD_SHA1, input, inputLength, bag.salt, bag.iterations, key, cancel))
        return SecureBytes();
    return key;
}

SecureBytes UnwrapKey(const unsigned char *kek, size_t kekSize, const std::string &wrapped)
{
    EnsureCryptoReady();
    // A wrapped key is 8 bytes longer than the key inside it, so only 40 bytes can give the 32
    // expected here.
    if (wrapped.size() != kWrappedBytes || (kekSize != 16 && kekSize != 24 && kekSize != 32))
        return SecureBytes();
    const int algo = kekSize == 32 ? GCRY_CIPHER_AES256 : kekSize == 24 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES128;
    const ZVCipherHandle cipher = ZVOpenCipher(algo, GCRY_CIPHER_MODE_AESWRAP, GCRY_CIPHER_SECURE);
    if (!cipher)
        return SecureBytes();
    SecureBytes key(kAesKeyBytes);
    if (!key.ok() || gcry_cipher_setkey(cipher.get(), kek, kekSize) != 0)
        return SecureBytes();
    // The integrity check of the unwrap is what tells a wrong key.
    if (gcry_cipher_decrypt(cipher.get(), key.data(), key.size(), wrapped.data(), wrapped.size()) != 0)
        return SecureBytes();
    return key;
}

UnlockOutcome UnlockClassKeys(const Keybag &bag, const char *password, FileKeys &keys, const std::atomic<bool> *cancel)
{
    const SecureBytes passcodeKey = DerivePasscodeKey(bag, password ? password : "",
                                                      password ? std::strlen(password) : 0, cancel);
    // Must come before the test of the key: a cancelled derivation also returns an empty key and
    // would otherwise be reported as Damaged.
    if (cancel && cancel->load())
        return UnlockOutcome::Cancelled;
    if (!passcodeKey.ok())
        return UnlockOutcome::Damaged;
    FileKeys opened;
    int failed = 0;
    for (const Keybag::ClassKey &entry : bag.classKeys) {
        // Entries not wrapped by the passcode are passed over and do not count as failures.
        if (!(entry.wrap & Keybag::kWrappedByPasscode))
            continue;
        SecureBytes key = UnwrapKey(passcodeKey.data(), passcodeKey.size(), entry.wrappedKey);
        if (key.ok())
            opened.Add(entry.protectionClass, std::move(key));
        else
            ++failed;
    }
    // With five passcode-wrapped entries, none opened means WrongPassword, three opened means
    // Damaged, and five means Unlocked. The empty case is tested first because a wrong password
    // also leaves failures counted.
    if (opened.empty())
        return UnlockOutcome::WrongPassword;
    if (failed)
        return UnlockOutcome::Damaged;
    // The caller's keys are replaced only here, so they stay as they were on every other outcome.
    keys = std::move(opened);
    return UnlockOutcome::Unlocked;
}

SecureBytes UnwrapFileKey(const FileKeys &keys, const std::string &keyField, uint32_t protectionClass)
{
    std::string wrapped;
    uint32_t prefixClass = 0;
    // 44 bytes are a class prefix and a wrapped key, 40 the wrapped key alone; other lengths give
    // an empty result.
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
    // A prefix of 03 00 00 00 names class 3, and 0 counts as no class. The prefix is not tried
    // when the record's class has a key that then fails to unwrap.
    if (!classKey && prefixClass)
        classKey = keys.ClassKey(prefixClass);
    if (!classKey)
        return SecureBytes();
    return UnwrapKey(classKey->data(), classKey->size(), wrapped);
}

}  // namespace zvib
