// Secure-memory buffers and the one-time libgcrypt set-up.
#include "SecureBytes.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace zvib {

namespace {

// Room for a keybag's class keys, a derived key and a password; the pool
// grows (unlocked) beyond it rather than failing.
constexpr int kSecurePoolBytes = 64 * 1024;

}  // namespace

void EnsureCryptoReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return;
        gcry_check_version(nullptr);
        // Without the right to lock memory the pool still works; libgcrypt
        // would only print a warning on the program's terminal.
        gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
        gcry_control(GCRYCTL_INIT_SECMEM, kSecurePoolBytes, 0);
        gcry_control(GCRYCTL_AUTO_EXPAND_SECMEM, kSecurePoolBytes, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

void WipeBytes(void *data, size_t size)
{
    if (data && size)
        explicit_bzero(data, size);
}

SecureBytes::SecureBytes(size_t size)
{
    EnsureCryptoReady();
    if (size == 0)
        return;
    data_ = static_cast<unsigned char *>(gcry_malloc_secure(size));
    if (data_) {
        size_ = size;
        std::memset(data_, 0, size_);
    }
}

SecureBytes::~SecureBytes()
{
    Release();
}

SecureBytes::SecureBytes(SecureBytes &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

SecureBytes &SecureBytes::operator=(SecureBytes &&other) noexcept
{
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecureBytes::Release()
{
    if (!data_)
        return;
    // gcry_free clears secure memory too; wiping here does not depend on it.
    WipeBytes(data_, size_);
    gcry_free(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace zvib
