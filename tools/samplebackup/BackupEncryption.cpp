// Keybag, wrapped keys and encrypted files of a sample encrypted backup.
#include "BackupEncryption.h"

#include "ZVCipherHandle.h"

#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace sample {

namespace {

// Makes reproducible key material and ciphertext for a sample backup. The password goes through
// one or two PBKDF2 passes into a passcode key, which wraps eleven class keys into the tagged
// keybag; a class key then wraps the manifest key or a file's key, and that key encrypts the
// contents. Keys come from a label and a number through SHA-256, so equal settings and an equal
// order of EncryptFile calls give equal bytes. A failed derivation, wrap or encryption prints a
// line and aborts instead of returning an error.
void Fail(const char *what)
{
    std::fprintf(stderr, "sample backup: %s failed\n", what);
    std::abort();
}

// libgcrypt wants gcry_check_version before other calls. The helpers that use the library call
// this first, so callers have no set-up order to keep, and repeated calls do nothing.
void Ready()
{
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
}

// Reproducible "random" bytes: SHA-256 of a label and a counter.
std::string SeededBytes(const std::string &label, uint32_t seed, size_t length)
{
    Ready();
    std::string out;
    // Whole 32-byte digests are appended and the surplus is cut: 40 bytes take two blocks, 64
    // bytes trimmed to 40.
    for (uint32_t block = 0; out.size() < length; ++block) {
        const std::string input = label + "/" + std::to_string(seed) + "/" + std::to_string(block);
        unsigned char digest[32];
        gcry_md_hash_buffer(GCRY_MD_SHA256, digest, input.data(), input.size());
        out.append(reinterpret_cast<const char *>(digest), sizeof digest);
    }
    out.resize(length);
    return out;
}

// Appends a four-character tag, a big-endian length and the raw value. TYPE with Be32(1) becomes
// 12 bytes: the tag, 00 00 00 04, 00 00 00 01.
void PutTag(std::string &out, const char *tag, const std::string &value)
{
    out.append(tag, 4);
    const uint32_t n = static_cast<uint32_t>(value.size());
    out.push_back(static_cast<char>(n >> 24));
    out.push_back(static_cast<char>(n >> 16));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
    out += value;
}

std::string Be32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(v >> (24 - 8 * i));
    return out;
}

std::string Le32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(v >> (8 * i));
    return out;
}

}  // namespace

EncryptionSettings RealDeviceRounds()
{
    EncryptionSettings s;
    s.iterations = 10000;
    s.passcodeIterations = 10000000;
    return s;
}

std::string Pbkdf2(int hashAlgorithm, const std::string &password, const std::string &salt, uint32_t rounds, size_t length)
{
    Ready();
    std::string out(length, '\0');
    if (gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, hashAlgorithm, salt.data(), salt.size(),
                        rounds, length, &out[0]) != 0)
        Fail("PBKDF2");
    return out;
}

std::string AesKeyWrap(const std::string &kek, const std::string &key)
{
    Ready();
    // Sizes other than 32 and 24 fall through to AES-128, where setkey rejects whatever is not 16
    // bytes.
    const int algo = kek.size() == 32 ? GCRY_CIPHER_AES256 : kek.size() == 24 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES128;
    const ZVCipherHandle h = ZVOpenCipher(algo, GCRY_CIPHER_MODE_AESWRAP, 0);
    if (!h)
        Fail("key wrap");
    // The wrap adds one 8-byte check block, so a 32-byte key gives 40 bytes.
    std::string out(key.size() + 8, '\0');
    if (gcry_cipher_setkey(h.get(), kek.data(), kek.size()) != 0 ||
        gcry_cipher_encrypt(h.get(), &out[0], out.size(), key.data(), key.size()) != 0)
        Fail("key wrap");
    return out;
}

std::string AesCbcEncrypt(const std::string &key, const std::string &plain, bool pad)
{
    Ready();
    std::string data = plain;
    if (pad) {
        // n runs from 1 to 16: 10 bytes get six bytes of 06, and whole blocks get a further block
        // of 16, so the last byte tells how much to remove.
        const size_t n = 16 - data.size() % 16;
        data.append(n, static_cast<char>(n));
    } else if (data.size() % 16 != 0) {
        Fail("unpadded encryption of partial blocks");
    }
    static const unsigned char iv[16] = {};
    const ZVCipherHandle h = ZVOpenCipher(GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CBC, 0);
    // Encrypts in place; empty unpadded data skips the call and stays empty.
    if (!h || gcry_cipher_setkey(h.get(), key.data(), key.size()) != 0 || gcry_cipher_setiv(h.get(), iv, 16) != 0 ||
        (!data.empty() && gcry_cipher_encrypt(h.get(), &data[0], data.size(), nullptr, 0) != 0))
        Fail("AES-CBC");
    return data;
}

BackupEncryption::BackupEncryption(const EncryptionSettings &settings) : settings_(settings)
{
    const std::string salt = SeededBytes("SALT", 0, 20);
    const std::string passcodeSalt = SeededBytes("DPSL", 0, 20);
    std::string passcodeKey = settings.password;
    if (settings.passcodeIterations)
        passcodeKey = Pbkdf2(GCRY_MD_SHA256, passcodeKey, passcodeSalt, *settings.passcodeIterations, 32);
    // With passcodeIterations set, the input here is the 32-byte SHA-256 result, else the password
    // itself. Swapping the two passes would give another key.
    passcodeKey = Pbkdf2(GCRY_MD_SHA1, passcodeKey, salt, settings.iterations, 32);

    // Bag header, then one entry per class key, each opened by its UUID.
    keybag_.clear();
    PutTag(keybag_, "VERS", Be32(settings.passcodeIterations ? 4 : 3));
    PutTag(keybag_, "TYPE", Be32(1));
    PutTag(keybag_, "UUID", SeededBytes("bag UUID", 0, 16));
    PutTag(keybag_, "HMCK", SeededBytes("HMCK", 0, 40));
    PutTag(keybag_, "WRAP", Be32(0));
    PutTag(keybag_, "SALT", salt);
    PutTag(keybag_, "ITER", Be32(settings.iterations));
    if (settings.passcodeIterations) {
        PutTag(keybag_, "DPWT", Be32(1));
        PutTag(keybag_, "DPIC", Be32(*settings.passcodeIterations));
        PutTag(keybag_, "DPSL", passcodeSalt);
    }
    // Classes 1 to 11 exist; another number makes the later at() lookups throw std::out_of_range.
    for (uint32_t cls = 1; cls <= 11; ++cls) {
        classKeys_[cls] = SeededBytes("class key", cls, 32);
        PutTag(keybag_, "UUID", SeededBytes("class UUID", cls, 16));
        PutTag(keybag_, "CLAS", Be32(cls));
        PutTag(keybag_, "WRAP", Be32(2));  // wrapped with the passcode key
        PutTag(keybag_, "KTYP", Be32(0));
        PutTag(keybag_, "WPKY", AesKeyWrap(passcodeKey, classKeys_[cls]));
    }
    manifestFileKey_ = SeededBytes("manifest key", 0, 32);
}

std::string BackupEncryption::manifestKey() const
{
    return Le32(settings_.manifestClass) + AesKeyWrap(classKeys_.at(settings_.manifestClass), manifestFileKey_);
}

std::string BackupEncryption::EncryptFile(const std::string &plain, uint32_t protectionClass, bool pad,
                                          std::string &keyField)
{
    // The counter moves before use, so the first file has seed 1. Encrypting files in another
    // order gives them other keys.
    const std::string fileKey = SeededBytes("file key", ++nextSeed_, 32);
    keyField = Le32(protectionClass) + AesKeyWrap(classKeys_.at(protectionClass), fileKey);
    return AesCbcEncrypt(fileKey, plain, pad);
}

std::string BackupEncryption::EncryptManifest(const std::string &plain) const
{
    return AesCbcEncrypt(manifestFileKey_, plain, true);
}

}  // namespace sample
