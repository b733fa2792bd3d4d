// OpenStoredFile: the program's way to read a stored file of any backup,
// decrypted when the backup was unlocked.
#include "Discovery.h"

#include "Locator.h"
#include "Mbdb.h"
#include "crypto/StoredCrypto.h"
#include "ZVFileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zvib {

int32_t OpenStoredFile(BackupEntry *entry, const char *storedPath)
{
    if (!entry || !entry->manifest || !storedPath) {
        errno = ENOENT;
        return -1;
    }
    try {
        const Mbdb &manifest = *entry->manifest;
        const char *slash = std::strrchr(storedPath, '/');
        const Mbdb::MBFileRecord *record = manifest.FindByStoredName(slash ? slash + 1 : storedPath);
        // Only the stored files of this entry, by the path the kinds gave.
        if (!record || StoredFilePath(manifest, record->storedName) != storedPath) {
            errno = ENOENT;
            return -1;
        }
        if (manifest.fileKeys())
            return OpenDecryptedStoredFile(manifest, *record);
        if (entry->isEncrypted) {
            errno = EACCES;
            return -1;
        }
        ZVFileDescriptor fd(::open(storedPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat st {};
        if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
            fd.Reset();
            errno = EINVAL;
            return -1;
        }
        return fd.Release();
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

}  // namespace zvib
