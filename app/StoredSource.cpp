// Opening stored files, through the library for encrypted backups.
#include "StoredSource.h"

#include "RecoveryService.h"
#include "ZV_IB.h"
#include "ZVTool.h"

#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

int OpenStoredSource(BackupEntry *entry, const std::string &path)
{
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (entry && entry->isEncrypted) {
        DataRecoveryService *service = GetRecoveryService();
        if (service && service->OpenStoredFile)
            return service->OpenStoredFile(entry, path.c_str());
        errno = EACCES;
        return -1;
    }
    // A stored file is read only as a plain file inside its backup: never
    // through a link, never a FIFO or device.
    return ZVOpenPlainFileDescriptor(path.c_str(), entry ? entry->folder : nullptr, nullptr);
}
