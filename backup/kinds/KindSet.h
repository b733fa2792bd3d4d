// The kind objects of a backup entry: creating, dispatching, deleting.
#ifndef ZV_KINDSET_H
#define ZV_KINDSET_H

#include "ZV_IB.h"

#include <cstddef>

namespace zvib {

// How many categories the library reads: RecoveryKind 0 up to this.
size_t CategoryCount();

// Creates the kind objects in the entry's fields, one per category (the
// categories that share one get one), wiring the call history and message
// kinds to the entry's contacts kind.
void CreateKinds(BackupEntry &entry);

// Deletes the kind objects in category order and clears the fields.
void DeleteKinds(BackupEntry &entry);

// The items of one category (a RecoveryKind) of the entry, or NULL.
RecordList ExtractKindItems(BackupEntry &entry, int32_t kind);

// The conversations of the entry handed to `take` in pieces of at most
// about `pieceSize` messages and conversations (see ExtractKindInPieces in
// ZV_IB.h). 1 when read to the end, 0 when reading failed.
int32_t ExtractMessagesInPieces(BackupEntry &entry, size_t pieceSize, void (*take)(void *context, RecordList piece),
                                void *context);

}  // namespace zvib

#endif
