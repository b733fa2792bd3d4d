// Placeholder until the reader of the newer manifest lands.
#include "../Mbdb.h"

namespace zvib {

bool Mbdb::LoadManifestDb(const std::string &folder)
{
    backupFolder_ = folder;
    layout_ = StoreLayout::Nested;
    return false;
}

}  // namespace zvib
