// The open Manifest.db behind a listed backup: a row's `file` description is
// read and decoded only when its record is first built.
#ifndef ZV_MODERN_MANIFESTDBROWS_H
#define ZV_MODERN_MANIFESTDBROWS_H

#include "../ManifestRecord.h"
#include "../SqliteHandles.h"

#include <cstdint>

namespace zvib {

class ManifestDbRows {
public:
    // `byRowid`: rows are found by row id; otherwise by fileID.
    ManifestDbRows(SqliteHandle db, bool byRowid, bool hasFile);

    // Fills what the row's description says into `record` (whose stored
    // name, domain, path and mode from the flags are set). A row that can no
    // longer be read leaves the record as it is.
    void Fill(int64_t rowid, ManifestRecord &record);

private:
    SqliteHandle db_;
    SqliteStatement byKey_;
    bool byRowid_;
};

// The file mode the Files.flags column stands for.
uint16_t ModeFromManifestFlags(int64_t flags);

}  // namespace zvib

#endif
