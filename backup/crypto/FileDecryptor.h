// Decrypting one stored file: AES-256-CBC with a zero IV, the file's own key.
//
// The plaintext's length is the data's length less its PKCS7 padding; the
// size the manifest records is used only when that padding is invalid, since
// real backups record sizes that disagree with their data and cutting to
// them corrupts the file.
#ifndef ZV_CRYPTO_FILEDECRYPTOR_H
#define ZV_CRYPTO_FILEDECRYPTOR_H

#include "SecureBytes.h"

#include <cstdint>
#include <string>

namespace zvib {

// The plaintext length for `cipherLength` bytes of data whose last block
// decrypts to `lastBlock` (16 bytes).
uint64_t PlainLength(uint64_t cipherLength, const unsigned char *lastBlock, uint64_t recordedSize);

// Decrypts the readable file `in` (from its current offset) into `out`, an
// empty regular file (or memory file) open for writing at offset 0, and cuts
// `out` to the plaintext length. False when the data is not whole blocks or
// cannot be read or written; `out` may then hold part of the plaintext.
bool DecryptFileTo(int in, int out, const SecureBytes &fileKey, uint64_t recordedSize);

// The plaintext length of the encrypted file `fd`, from its last two blocks
// only. False when the length cannot be told.
bool DecryptedSize(int fd, const SecureBytes &fileKey, uint64_t recordedSize, uint64_t &size);

// Decrypts a whole buffer (Manifest.db, small property lists). False when it
// is not whole blocks.
bool DecryptBuffer(const std::string &cipher, const SecureBytes &fileKey, uint64_t recordedSize, std::string &plain);

}  // namespace zvib

#endif
