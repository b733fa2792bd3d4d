// Reading "Manifest.db", the SQLite manifest that newer devices write, into
// the same records, map and database lists as the binary manifest.
#include "../Mbdb.h"

#include "DeviceDatabase.h"
#include "KeyedArchive.h"

#include <limits>

namespace zvib {

namespace {

// Values of the Files.flags column.
enum ManifestFlags { FlagFile = 1, FlagDirectory = 2, FlagSymlink = 4 };

uint16_t ModeFromFlags(int64_t flags)
{
    switch (flags) {
    case FlagDirectory: return 0040755;
    case FlagSymlink: return 0120755;
    default: return 0100644;
    }
}

int32_t ClampSeconds(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// The stored name becomes part of a path below the backup folder; anything
// but letters and digits (a "/", "..") could point outside it.
bool IsSafeStoredName(const std::string &name)
{
    if (name.size() < 2)
        return false;
    for (unsigned char c : name) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum)
            return false;
    }
    return true;
}

}  // namespace

bool Mbdb::LoadManifestDb(const std::string &folder)
{
    backupFolder_ = folder;
    layout_ = StoreLayout::Nested;

    // An encrypted backup's Manifest.db is not a database at all: it fails
    // here and the backup yields nothing.
    SqliteHandle db = OpenImmutableDatabase(folder + "Manifest.db");
    if (!db)
        return false;
    sqlite3 *h = db.get();
    if (!HasColumn(h, "Files", "fileID") || !HasColumn(h, "Files", "domain") || !HasColumn(h, "Files", "relativePath"))
        return false;
    const bool hasFlags = HasColumn(h, "Files", "flags");
    const bool hasFile = HasColumn(h, "Files", "file");

    // Column names are fixed texts chosen above, never taken from the file.
    std::string sql = "select fileID, domain, relativePath, ";
    sql += hasFlags ? "flags" : "null";
    sql += ", ";
    sql += hasFile ? "file" : "null";
    sql += " from Files";
    sqlite3_stmt *raw = nullptr;
    // File order is insertion order; a table without row ids has none, and
    // is then read in key order.
    if (sqlite3_prepare_v2(h, (sql + " order by rowid").c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        raw = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return false;
        }
    }
    SqliteStatement st(raw);

    // A damaged page ends the walk; the rows read before it stay, as with a
    // truncated binary manifest. Running out of memory does the same.
    try {
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        std::string storedName = ColumnText(st.get(), 0);
        if (!IsSafeStoredName(storedName))
            continue;
        auto record = std::make_unique<MBFileRecord>();
        record->storedName = std::move(storedName);
        record->domain = ColumnText(st.get(), 1);
        record->path = ColumnText(st.get(), 2);
        const int64_t flags = sqlite3_column_int64(st.get(), 3);
        record->mode = ModeFromFlags(flags);

        if (!ColumnIsNull(st.get(), 4)) {
            const void *blob = sqlite3_column_blob(st.get(), 4);
            const int bytes = sqlite3_column_bytes(st.get(), 4);
            if (auto info = DecodeManifestFile(blob, bytes > 0 ? static_cast<size_t>(bytes) : 0)) {
                if (info->mode != 0)
                    record->mode = info->mode;
                record->inodeHigh = static_cast<uint32_t>(info->inode >> 32);
                record->inodeLow = static_cast<uint32_t>(info->inode & 0xFFFFFFFFu);
                record->userId = info->userId;
                record->groupId = info->groupId;
                record->modifiedSeconds = ClampSeconds(info->lastModified);
                // The newer manifest keeps no access time.
                record->accessedSeconds = ClampSeconds(info->lastModified);
                record->changedSeconds = ClampSeconds(info->lastStatusChange);
                record->fileLength = info->size;
                record->protectionClass = info->protectionClass;
                record->linkTarget = info->linkTarget;
                record->dataHash = ManifestDataForm(info->digest);
                record->encryptionKey = ManifestDataForm(info->encryptionKey);
            }
        }
        AddRecord(std::move(record));
    }
    } catch (...) {
    }
    return true;
}

}  // namespace zvib
