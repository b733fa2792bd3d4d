// Reading the stored files of an unlocked encrypted backup: each is
// decrypted with its own key on the way in. Plaintext never goes into the
// backup folder: databases are decrypted into a private folder whose names
// are removed as soon as SQLite holds the files open, everything else into
// memory or an anonymous file that vanishes with its descriptor.
#ifndef ZV_CRYPTO_STOREDCRYPTO_H
#define ZV_CRYPTO_STOREDCRYPTO_H

#include "../Mbdb.h"

#include <plist/plist.h>

#include <cstdint>
#include <string>

namespace zvib {

// The raw bytes of a record's key field from the manifest's data form
// (a wrapped key is 40 or 44 bytes: 80 or 88 hex digits).
std::string KeyFieldBytes(const std::string &dataForm);

// A descriptor open for reading at offset 0 on the plaintext of the record's
// stored file, held in an anonymous file; -1 with errno ENOENT when the file
// is missing, ENOSPC when there is no room for the plaintext, EBADMSG when
// its key is missing or wrong or its data is not whole blocks. The caller
// closes it.
int OpenDecryptedStoredFile(const Mbdb &manifest, const Mbdb::MBFileRecord &record);

// The plaintext size of the record's stored file, read from its last blocks.
bool DecryptedStoredSize(const Mbdb &manifest, const Mbdb::MBFileRecord &record, uint64_t &size);

// The property list in the record's stored file, decrypted; NULL on failure.
plist_t ReadDecryptedPlist(const Mbdb &manifest, const Mbdb::MBFileRecord &record);

// The property list in a stored file, decrypted in an unlocked backup.
plist_t ReadStoredPlist(const Mbdb &manifest, const std::string &storedName);

// Writes the plaintext of the record's stored file into the new file
// `target` (in a private folder); 0, or why not as OpenDecryptedStoredFile
// says it (ENOENT, ENOSPC, EBADMSG).
int DecryptToPrivateFile(const Mbdb &manifest, const Mbdb::MBFileRecord &record, const std::string &target);

// The size of a stored file as the kinds report it: the plaintext size in an
// unlocked backup, the file's size otherwise. 0 when it cannot be told.
uint64_t StoredFileSize(const Mbdb &manifest, const Mbdb::MBFileRecord &record);

}  // namespace zvib

#endif
