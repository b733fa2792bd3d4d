// The nine kind objects of a backup entry: creating, dispatching, deleting.
#ifndef ZV_KINDSET_H
#define ZV_KINDSET_H

#include "ZV_IB.h"

namespace zvib {

// Creates the nine kind objects in the entry's fields, wiring the call
// history and message kinds to the entry's contacts kind.
void CreateKinds(BackupEntry &entry);

// Deletes the nine kind objects in field order and clears the fields.
void DeleteKinds(BackupEntry &entry);

// The items of one category (0 to 10) of the entry, or NULL.
RecordList ExtractKindItems(BackupEntry &entry, int32_t kind);

}  // namespace zvib

#endif
