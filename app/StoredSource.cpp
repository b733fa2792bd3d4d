// Opening stored files, through the library for encrypted backups.
#include "StoredSource.h"

#include "Tasks.h"
#include "ZV_IB.h"

#include <fcntl.h>
#include <unistd.h>

int OpenStoredSource(BackupEntry *entry, const std::string &path)
{
    if (path.empty())
        return -1;
    if (entry && entry->isEncrypted) {
        DataRecoveryService *service = GetRecoveryService();
        return service && service->OpenStoredFile ? service->OpenStoredFile(entry, path.c_str()) : -1;
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
