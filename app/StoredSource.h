// Reading a stored file of a backup for export or thumbnails: the file
// itself, or, in an unlocked encrypted backup, its plaintext through the
// library (never a decrypted copy on disk).
#ifndef RESTAVIO_STORED_SOURCE_H
#define RESTAVIO_STORED_SOURCE_H

#include <string>

struct BackupEntry;

// A descriptor open for reading on the contents of the stored file `path`
// of `entry` (null entry: the path is read as it is); -1 on failure. The
// caller closes it. Safe on any thread.
int OpenStoredSource(BackupEntry *entry, const std::string &path);

#endif
