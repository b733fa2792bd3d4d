// The owner of a libgcrypt cipher handle, for everything that encrypts or
// decrypts: closed when the owner goes, also when a step fails half way.
#ifndef ZV_CIPHER_HANDLE_H
#define ZV_CIPHER_HANDLE_H

#include <gcrypt.h>

#include <memory>
#include <type_traits>

struct ZVCipherClose {
    void operator()(gcry_cipher_hd_t handle) const
    {
        if (handle)
            gcry_cipher_close(handle);
    }
};
using ZVCipherHandle = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, ZVCipherClose>;

// A new handle, or none when libgcrypt refuses the algorithm or mode.
inline ZVCipherHandle ZVOpenCipher(int algorithm, int mode, unsigned int flags)
{
    gcry_cipher_hd_t raw = nullptr;
    if (gcry_cipher_open(&raw, algorithm, mode, flags) != 0)
        return nullptr;
    return ZVCipherHandle(raw);
}

#endif
