// Decrypting one stored file: AES-256-CBC with a zero IV, the file's own key.
//
// The plaintext's length is the data's length less its PKCS7 padding; the
// size the manifest records is used only when that padding is invalid, since
// real backups record sizes that disagree with their data and cutting to
// them corrupts the file. Without a recorded size, unpadded data is kept whole.
#ifndef ZV_CRYPTO_FILEDECRYPTOR_H
#define ZV_CRYPTO_FILEDECRYPTOR_H

#include "SecureBytes.h"

#include <cstddef>
#include <cstdint>

namespace zvib {

// The plaintext length for `cipherLength` bytes of data whose last block
// decrypts to `lastBlock` (16 bytes).
uint64_t PlainLength(uint64_t cipherLength, const unsigned char *lastBlock, uint64_t recordedSize);

// Decrypts the readable file `in` (from its current offset) into `out`, an
// empty regular file (or memory file) open for writing at offset 0, and cuts
// `out` to the plaintext length. False when the data is not whole blocks
// (errno EBADMSG) or cannot be read or written (errno of the read or write);
// `out` may then hold part of the plaintext.
bool DecryptFileTo(int in, int out, const SecureBytes &fileKey, uint64_t recordedSize);

// The plaintext length of the encrypted file `fd`, from its last two blocks
// only. False when the length cannot be told.
bool DecryptedSize(int fd, const SecureBytes &fileKey, uint64_t recordedSize, uint64_t &size);

// Decrypts `size` bytes in place (Manifest.db, property lists), so that
// the data is held once, and gives the plaintext length. False when it is
// not whole blocks.
bool DecryptInPlace(unsigned char *data, size_t size, const SecureBytes &fileKey, uint64_t recordedSize,
                    uint64_t &plainLength);

}  // namespace zvib

#endif
