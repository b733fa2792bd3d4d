// Placeholder until the kinds land: an entry has no kinds and yields nothing.
#include "KindSet.h"

namespace zvib {

void CreateKinds(BackupEntry &) {}
void DeleteKinds(BackupEntry &) {}
RecordList ExtractKindItems(BackupEntry &, int32_t) { return nullptr; }

}  // namespace zvib
