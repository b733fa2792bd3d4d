// Chunked CBC decryption with the padding rule of stored files.
#include "FileDecryptor.h"

#include "ZVCipherHandle.h"
#include "ZVTool.h"

#include <gcrypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace zvib {

namespace {

constexpr size_t kBlock = 16;
constexpr size_t kChunk = 1 << 20;

ZVCipherHandle OpenCbc(const SecureBytes &key)
{
    EnsureCryptoReady();
    if (!key.ok())
        return nullptr;
    ZVCipherHandle cipher = ZVOpenCipher(GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CBC, GCRY_CIPHER_SECURE);
    if (!cipher)
        return nullptr;
    static const unsigned char zeroIv[kBlock] = {};
    if (gcry_cipher_setkey(cipher.get(), key.data(), key.size()) != 0 ||
        gcry_cipher_setiv(cipher.get(), zeroIv, kBlock) != 0)
        return nullptr;
    return cipher;
}

// Reads up to `size` bytes, as many as the file still has.
ssize_t ReadFull(int fd, unsigned char *data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        got += size_t(n);
    }
    return ssize_t(got);
}

// Wipes a plaintext buffer when it goes.
struct WipedBuffer {
    explicit WipedBuffer(size_t n) : bytes(n) {}
    ~WipedBuffer() { WipeBytes(bytes.data(), bytes.size()); }
    std::vector<unsigned char> bytes;
};

}  // namespace

uint64_t PlainLength(uint64_t cipherLength, const unsigned char *lastBlock, uint64_t recordedSize)
{
    const unsigned pad = lastBlock[kBlock - 1];
    bool valid = pad >= 1 && pad <= kBlock && pad <= cipherLength;
    for (unsigned i = 0; valid && i < pad; ++i)
        valid = lastBlock[kBlock - 1 - i] == pad;
    if (valid)
        return cipherLength - pad;
    // Not padded as it should be: the manifest's size is the best guess, as
    // long as the data holds that much. Without a size (Manifest.db has
    // none) all of the data is kept, and its contents decide.
    return recordedSize > 0 && recordedSize <= cipherLength ? recordedSize : cipherLength;
}

bool DecryptFileTo(int in, int out, const SecureBytes &fileKey, uint64_t recordedSize)
{
    ZVCipherHandle cipher = OpenCbc(fileKey);
    if (!cipher)
        return false;
    WipedBuffer buffer(kChunk);
    unsigned char *const data = buffer.bytes.data();
    unsigned char last[kBlock] = {};
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ReadFull(in, data, kChunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (size_t(n) % kBlock != 0) {
            errno = EBADMSG;  // ends inside a block: not this file's ciphertext
            return false;
        }
        if (gcry_cipher_decrypt(cipher.get(), data, size_t(n), nullptr, 0) != 0 || !ZVWriteAll(out, data, size_t(n)))
            return false;
        total += uint64_t(n);
        std::memcpy(last, data + n - kBlock, kBlock);
    }
    if (total == 0)
        return true;
    // Everything was written; the padding (or the recorded size) decides
    // where the plaintext ends.
    const uint64_t plain = PlainLength(total, last, recordedSize);
    WipeBytes(last, sizeof last);
    return ::ftruncate(out, off_t(plain)) == 0;
}

bool DecryptedSize(int fd, const SecureBytes &fileKey, uint64_t recordedSize, uint64_t &size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size % kBlock != 0)
        return false;
    const uint64_t length = uint64_t(st.st_size);
    if (length == 0) {
        size = 0;
        return true;
    }
    // In CBC the last block needs only the block before it as its IV.
    unsigned char tail[2 * kBlock] = {};
    const size_t want = length >= 2 * kBlock ? 2 * kBlock : kBlock;
    if (::lseek(fd, off_t(length - want), SEEK_SET) < 0 || ReadFull(fd, tail, want) != ssize_t(want))
        return false;
    ZVCipherHandle cipher = OpenCbc(fileKey);
    if (!cipher)
        return false;
    if (want == 2 * kBlock && gcry_cipher_setiv(cipher.get(), tail, kBlock) != 0)
        return false;
    unsigned char *last = tail + want - kBlock;
    if (gcry_cipher_decrypt(cipher.get(), last, kBlock, nullptr, 0) != 0)
        return false;
    size = PlainLength(length, last, recordedSize);
    WipeBytes(tail, sizeof tail);
    return true;
}

bool DecryptInPlace(unsigned char *data, size_t size, const SecureBytes &fileKey, uint64_t recordedSize,
                    uint64_t &plainLength)
{
    if (size % kBlock != 0)
        return false;
    ZVCipherHandle cipher = OpenCbc(fileKey);
    if (!cipher)
        return false;
    plainLength = 0;
    if (size == 0)
        return true;
    if (gcry_cipher_decrypt(cipher.get(), data, size, nullptr, 0) != 0)
        return false;
    plainLength = PlainLength(size, data + size - kBlock, recordedSize);
    return true;
}

}  // namespace zvib
