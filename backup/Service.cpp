// The two exports of the library and the table they hand out.
#include "Discovery.h"
#include "PrivateFolders.h"

#include <cstdlib>

extern "C" {

// Hands out a heap-allocated table of function pointers through which the program calls the
// library, and frees it again. Folders left by dead processes are cleared before the table is
// filled.
ZV_IB_EXPORT DataRecoveryService *CreateDataRecoveryService(void)
{
    auto *service = static_cast<DataRecoveryService *>(std::malloc(sizeof(DataRecoveryService)));
    if (!service)
        return nullptr;
    zvib::RemoveStalePrivateFolders();
    // malloc leaves the table uninitialised, so a member added to it must also be assigned here.
    service->ListBackups = &zvib::ListBackups;
    service->FreeBackupList = &zvib::FreeBackupList;
    service->ExtractKind = &zvib::ExtractKind;
    service->UnlockBackup = &zvib::UnlockBackup;
    service->OpenStoredFile = &zvib::OpenStoredFile;
    service->ListBackupsIn = &zvib::ListBackupsIn;
    service->BackupRootFolder = &zvib::BackupRootFolder;
    service->ExtractKindInPieces = &zvib::ExtractKindInPieces;
    service->CancelUnlock = &zvib::CancelUnlock;
    service->ProductVersion = &zvib::ProductVersion;
    return service;
}

ZV_IB_EXPORT void FreeiDeviceBackupService(DataRecoveryService *service)
{
    std::free(service);
}
}
