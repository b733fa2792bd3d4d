// Read-only opening of device databases and schema look-ups.
#include "DeviceDatabase.h"

#include "../Locator.h"
#include "../Mbdb.h"
#include "ZVTool.h"

#include <cstdio>
#include <vector>

namespace zvib {

namespace {

// A file that is not a database only fails at its first read, never at open.
bool ReadsAsDatabase(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    if (!db || sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    SqliteStatement st(raw);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

bool CopyFileBytes(const std::string &from, const std::string &to)
{
    ZVFile in(ZVOpenFile(from.c_str(), "rb"));
    if (!in)
        return false;
    ZVFile out(ZVOpenFile(to.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buffer(64 * 1024);
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
        if (std::fwrite(buffer.data(), 1, n, out.get()) != n)
            return false;
    }
    if (std::ferror(in.get()))
        return false;
    return std::fclose(out.release()) == 0;
}

}  // namespace

SqliteHandle OpenImmutableDatabase(const std::string &utf8Path)
{
    if (utf8Path.empty() || ZVGetFileSize(utf8Path.c_str()) == 0)
        return nullptr;
    SqliteHandle db = OpenImmutable(utf8Path);
    if (!ReadsAsDatabase(db.get()))
        return nullptr;
    return db;
}

DeviceDatabase::~DeviceDatabase() = default;

DeviceDatabase &DeviceDatabase::operator=(DeviceDatabase &&other) noexcept
{
    if (this != &other) {
        db_.reset();  // close before the old copy goes away
        copy_ = std::move(other.copy_);
        db_ = std::move(other.db_);
    }
    return *this;
}

DeviceDatabase DeviceDatabase::Open(const std::string &mainPath, const std::string &walPath)
{
    DeviceDatabase result;
    if (mainPath.empty() || ZVGetFileSize(mainPath.c_str()) == 0)
        return result;

    if (!walPath.empty() && ZVGetFileSize(walPath.c_str()) > 0) {
        auto folder = std::make_unique<PrivateTempFolder>();
        const std::string copy = folder->ok() ? folder->path() + "/db" : std::string();
        if (!copy.empty() && CopyFileBytes(mainPath, copy) && CopyFileBytes(walPath, copy + "-wal")) {
            // Not immutable: the log must be read. The files are our own
            // copies, so whatever SQLite writes lands in the private folder.
            sqlite3 *raw = nullptr;
            const int rc = sqlite3_open_v2(SqliteFileUri(copy).c_str(), &raw,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            SqliteHandle db(raw);
            if (rc == SQLITE_OK && ReadsAsDatabase(db.get())) {
                result.copy_ = std::move(folder);
                result.db_ = std::move(db);
                return result;
            }
        }
        // A log that cannot be used still leaves the main file's rows.
    }
    result.db_ = OpenImmutableDatabase(mainPath);
    return result;
}

DeviceDatabase OpenStoredDatabase(const Mbdb &manifest, const std::string &storedName)
{
    const Mbdb::MBFileRecord *main = nullptr;
    for (const auto &r : manifest.records()) {
        if (r->storedName == storedName) {
            main = r.get();
            break;
        }
    }
    std::string walPath;
    if (main) {
        const std::string walRelative = main->path + "-wal";
        for (const auto &r : manifest.records()) {
            if (r->path == walRelative && r->domain == main->domain) {
                walPath = StoredFilePath(manifest, r->storedName);
                break;
            }
        }
    }
    return DeviceDatabase::Open(StoredFilePath(manifest, storedName), walPath);
}

bool HasTable(sqlite3 *db, const std::string &table)
{
    if (!db)
        return false;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "select 1 from sqlite_master where type in ('table','view') and name = ?1 collate nocase",
                           -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    SqliteStatement st(raw);
    sqlite3_bind_text(st.get(), 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

std::vector<std::string> TableColumns(sqlite3 *db, const std::string &table)
{
    std::vector<std::string> columns;
    if (!db)
        return columns;
    sqlite3_stmt *raw = nullptr;
    // The table-valued form takes the name as a bound value, never as SQL.
    if (sqlite3_prepare_v2(db, "select name from pragma_table_info(?1)", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return columns;
    }
    SqliteStatement st(raw);
    sqlite3_bind_text(st.get(), 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        columns.push_back(ColumnText(st.get(), 0));
    return columns;
}

bool HasColumn(sqlite3 *db, const std::string &table, const std::string &column)
{
    for (const std::string &c : TableColumns(db, table)) {
        if (sqlite3_stricmp(c.c_str(), column.c_str()) == 0)
            return true;
    }
    return false;
}

std::string FirstColumnOf(sqlite3 *db, const std::string &table, const std::vector<std::string> &candidates)
{
    const std::vector<std::string> columns = TableColumns(db, table);
    for (const std::string &want : candidates) {
        for (const std::string &c : columns) {
            if (sqlite3_stricmp(c.c_str(), want.c_str()) == 0)
                return want;
        }
    }
    return std::string();
}

std::string ColumnText(sqlite3_stmt *st, int column)
{
    const unsigned char *text = sqlite3_column_text(st, column);
    if (!text)
        return std::string();
    return std::string(reinterpret_cast<const char *>(text), static_cast<size_t>(sqlite3_column_bytes(st, column)));
}

bool ColumnIsNull(sqlite3_stmt *st, int column)
{
    return sqlite3_column_type(st, column) == SQLITE_NULL;
}

}  // namespace zvib
