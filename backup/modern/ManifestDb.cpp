// Reading "Manifest.db", the SQLite manifest that newer devices write, into
// the same records, map and database lists as the binary manifest.
#include "ManifestDbRows.h"

#include "DeviceDatabase.h"
#include "KeyedArchive.h"
#include "ZVTool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace zvib {

namespace {

// Values of the Files.flags column.
enum ManifestFlags { FlagFile = 1, FlagDirectory = 2, FlagSymlink = 4 };

int32_t ClampSeconds(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

std::string_view ColumnView(sqlite3_stmt *st, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    if (!text)
        return std::string_view();
    return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(st, column)));
}

void ApplyDescription(const void *blob, int bytes, Mbdb::MBFileRecord &record)
{
    auto info = DecodeManifestFile(blob, bytes > 0 ? static_cast<size_t>(bytes) : 0);
    if (!info)
        return;
    if (info->mode != 0)
        record.mode = info->mode;
    record.inodeHigh = static_cast<uint32_t>(info->inode >> 32);
    record.inodeLow = static_cast<uint32_t>(info->inode & 0xFFFFFFFFu);
    record.userId = info->userId;
    record.groupId = info->groupId;
    record.modifiedSeconds = ClampSeconds(info->lastModified);
    // The newer manifest keeps no access time.
    record.accessedSeconds = ClampSeconds(info->lastModified);
    record.changedSeconds = ClampSeconds(info->lastStatusChange);
    record.fileLength = info->size;
    record.protectionClass = info->protectionClass;
    record.linkTarget = std::move(info->linkTarget);
    record.dataHash = ManifestDataForm(info->digest);
    record.encryptionKey = ManifestDataForm(info->encryptionKey);
}

}  // namespace

uint16_t ModeFromManifestFlags(int64_t flags)
{
    switch (flags) {
    case FlagDirectory: return 0040755;
    case FlagSymlink: return 0120755;
    default: return 0100644;
    }
}

ManifestDbRows::ManifestDbRows(SqliteHandle db, bool byRowid, bool hasFile) : db_(std::move(db)), byRowid_(byRowid)
{
    if (!hasFile)
        return;
    // A fixed text: nothing of the file goes into it but bound values.
    const char *sql = byRowid ? "select file from Files where rowid = ?1" : "select file from Files where fileID = ?1";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        raw = nullptr;
    }
    byKey_.reset(raw);
}

void ManifestDbRows::Fill(int64_t rowid, Mbdb::MBFileRecord &record)
{
    sqlite3_stmt *st = byKey_.get();
    if (!st)
        return;
    if (byRowid_)
        sqlite3_bind_int64(st, 1, rowid);
    else
        sqlite3_bind_text(st, 1, record.storedName.data(), static_cast<int>(record.storedName.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW && !ColumnIsNull(st, 0))
        ApplyDescription(sqlite3_column_blob(st, 0), sqlite3_column_bytes(st, 0), record);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

bool Mbdb::LoadManifestDb(const std::string &folder)
{
    backupFolder_ = folder;
    layout_ = StoreLayout::Nested;

    // An encrypted backup's Manifest.db is not a database at all: it fails
    // here and the backup yields nothing until it is unlocked.
    SqliteHandle db = OpenImmutableDatabase(folder + "Manifest.db");
    return db && LoadManifestDb(folder, db.release());
}

bool Mbdb::LoadManifestDb(const std::string &folder, sqlite3 *adopted)
{
    SqliteHandle db(adopted);
    backupFolder_ = folder;
    layout_ = StoreLayout::Nested;
    if (!db)
        return false;
    sqlite3 *h = db.get();
    if (!HasColumn(h, "Files", "fileID") || !HasColumn(h, "Files", "domain") || !HasColumn(h, "Files", "relativePath"))
        return false;
    const bool hasFlags = HasColumn(h, "Files", "flags");
    const bool hasFile = HasColumn(h, "Files", "file");

    // Column names are fixed texts chosen above, never taken from the file.
    // The `file` descriptions are left in the database until asked for.
    const std::string columns = std::string("fileID, domain, relativePath, ") + (hasFlags ? "flags" : "null");
    sqlite3_stmt *raw = nullptr;
    // File order is insertion order; a table without row ids has none, and
    // is then read in key order and its rows found again by fileID.
    bool byRowid = true;
    if (sqlite3_prepare_v2(h, ("select " + columns + ", rowid from Files order by rowid").c_str(), -1, &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        raw = nullptr;
        byRowid = false;
        if (sqlite3_prepare_v2(h, ("select " + columns + ", 0 from Files").c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return false;
        }
    }
    SqliteStatement st(raw);

    // The largest row id bounds the row count, so every table is sized
    // once; a row takes some bytes of the file, which caps a forged row id.
    if (byRowid) {
        sqlite3_stmt *count = nullptr;
        if (sqlite3_prepare_v2(h, "select max(rowid) from Files", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            const int64_t most = sqlite3_column_int64(count, 0);
            const uint64_t fileBytes = ZVGetFileSize((folder + "Manifest.db").c_str());
            if (most > 0)
                ReserveRows(static_cast<size_t>(std::min<uint64_t>(uint64_t(most), fileBytes / 16)));
        }
        sqlite3_finalize(count);
    }

    // A damaged page ends the walk; the rows read before it stay, as with a
    // truncated binary manifest. Running out of memory does the same.
    fromDb_ = true;
    try {
        // Rows come grouped by domain: the previous one usually answers
        // without a look-up.
        std::unordered_map<std::string_view, uint32_t> domainIds;
        uint32_t lastDomain = 0;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const std::string_view storedName = ColumnView(st.get(), 0);
            const std::string_view domain = ColumnView(st.get(), 1);
            if (domains_.empty() || domains_[lastDomain] != domain) {
                const auto found = domainIds.find(domain);
                if (found != domainIds.end()) {
                    lastDomain = found->second;
                } else {
                    domains_.emplace_back(domain);
                    lastDomain = static_cast<uint32_t>(domains_.size() - 1);
                    domainIds.emplace(domains_.back(), lastDomain);
                }
            }
            AddRow(storedName, lastDomain, ColumnView(st.get(), 2), sqlite3_column_int64(st.get(), 4),
                   sqlite3_column_int64(st.get(), 3));
        }
    } catch (...) {
    }
    st.reset();
    try {
        dbRows_ = std::make_unique<ManifestDbRows>(std::move(db), byRowid, hasFile);
    } catch (...) {
    }
    return true;
}

}  // namespace zvib
