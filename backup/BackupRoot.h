// Where the device folders of the backups lie.
#ifndef ZV_BACKUP_ROOT_H
#define ZV_BACKUP_ROOT_H

#include <string>

namespace zvib {

// RESTAVIO_BACKUP_ROOT when set and not empty, otherwise the platform's
// default; always ending in exactly one "/" (or the platform separator), or
// "" when no root can be named.
std::string BackupRoot();

// The platform's own backup folder (PlatformRoot.cpp), or "" when the
// platform cannot say where the user's data folder is.
std::string DefaultBackupRoot();

}  // namespace zvib

#endif
