// Key material in libgcrypt's secure memory: locked against swapping where
// the system allows it, and wiped before it is given back.
#ifndef ZV_CRYPTO_SECUREBYTES_H
#define ZV_CRYPTO_SECUREBYTES_H

#include <cstddef>

namespace zvib {

// Makes libgcrypt ready (version check, secure memory pool) once per
// process; cheap after the first call. Leaves alone a libgcrypt that another
// part of the process has initialised already.
void EnsureCryptoReady();

// A fixed-size buffer in secure memory. Move-only; empty when allocation failed.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(size_t size);
    ~SecureBytes();
    SecureBytes(SecureBytes &&other) noexcept;
    SecureBytes &operator=(SecureBytes &&other) noexcept;
    SecureBytes(const SecureBytes &) = delete;
    SecureBytes &operator=(const SecureBytes &) = delete;

    unsigned char *data() { return data_; }
    const unsigned char *data() const { return data_; }
    size_t size() const { return size_; }
    bool ok() const { return data_ != nullptr; }

private:
    void Release();
    unsigned char *data_ = nullptr;
    size_t size_ = 0;
};

// Overwrites ordinary memory that held secrets or plaintext, in a way the
// compiler does not drop.
void WipeBytes(void *data, size_t size);

}  // namespace zvib

#endif
