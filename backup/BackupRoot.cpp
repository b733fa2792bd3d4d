// The backup root: the user's override, else the platform's folder.
#include "BackupRoot.h"

#include <cstdlib>

namespace zvib {

std::string BackupRoot()
{
    const char *override = std::getenv("RESTAVIO_BACKUP_ROOT");
    if (!override || !*override)
        return DefaultBackupRoot();

    // Exactly one separator between root and folder name, however the
    // variable was written ("/backups", "/backups/", "/backups//").
    std::string root(override);
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root.back() != '/')
        root.push_back('/');
    return root;
}

}  // namespace zvib
