// The backup list: finding the device folders and releasing the list.
#ifndef ZV_DISCOVERY_H
#define ZV_DISCOVERY_H

#include "ZV_IB.h"

#include <cstdint>
#include <string>

namespace zvib {

// A new list of every usable backup under BackupRoot(), or NULL.
BackupEntry *ListBackups();

// A new list of the backups in a folder the user chose: the folder itself
// when it qualifies, else the backups directly under it; NULL when none.
BackupEntry *ListBackupsIn(const char *folder);

// BackupRoot() into a caller's buffer (the BackupRootFolder slot).
int32_t BackupRootFolder(char *buffer, int32_t size);

// Info.plist's "Product Version" of an entry into a caller's buffer (the
// ProductVersion slot).
int32_t ProductVersion(BackupEntry *entry, char *buffer, int32_t size);

// Frees a whole list; NULL does nothing.
void FreeBackupList(BackupEntry *first);

// The items of one category of one entry (or its read problems for
// KindReadProblems); NULL for other numbers outside 0..10.
RecordList ExtractKind(BackupEntry *entry, int32_t kind);

// The same handed to `take` in pieces (the ExtractKindInPieces slot).
int32_t ExtractKindInPieces(BackupEntry *entry, int32_t kind, void (*take)(void *context, RecordList piece),
                            void *context);

// Unlocks an encrypted entry (the UnlockBackup slot; see ZV_IB.h).
int32_t UnlockBackup(BackupEntry *entry, const char *password);

// Ends an UnlockBackup running for the entry (the CancelUnlock slot).
void CancelUnlock(BackupEntry *entry);

// A readable descriptor on a stored file's contents (the OpenStoredFile slot).
int32_t OpenStoredFile(BackupEntry *entry, const char *storedPath);

// "YYYY-MM-DD hh:mm:ss" of a moment (seconds since 1970 UTC) in local time,
// as a malloc'd text; NULL when it cannot be converted.
char *LocalTimeText(int64_t unixSeconds);

// The list of the backups under `root` (which ends in "/"), in byte-wise
// order of their folder names, or NULL.
BackupEntry *ListBackupsUnder(const std::string &root);

}  // namespace zvib

#endif
