// Opening device databases without ever writing beside them, and looking up
// which tables and columns a database really has.
//
// Databases are opened read-only. A file alone is opened "immutable", so
// SQLite creates no "-wal"/"-shm" files next to it. When the device left part
// of the content in a write-ahead log (a separate stored file in a backup),
// main file and log are copied into a private temporary folder and opened
// there, so the log's rows are seen and the backup stays untouched.
#ifndef ZV_MODERN_DEVICEDATABASE_H
#define ZV_MODERN_DEVICEDATABASE_H

#include "../kinds/StoredDatabase.h"  // SqliteHandle, OpenImmutable, PrivateTempFolder

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace zvib {

class Mbdb;

struct SqliteStatementFinalize {
    void operator()(sqlite3_stmt *st) const { if (st) sqlite3_finalize(st); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalize>;

// Opens the file read-only and immutable, like OpenImmutable, and also
// checks that it reads as a database: null for a missing or empty file and
// for one that is not SQLite at all (an encrypted manifest, a text file).
SqliteHandle OpenImmutableDatabase(const std::string &utf8Path);

// An open, read-only device database that owns its temporary copy (if any).
// Move-only; closing happens before the copy is removed.
class DeviceDatabase {
public:
    DeviceDatabase() = default;
    ~DeviceDatabase();
    DeviceDatabase(DeviceDatabase &&other) noexcept = default;
    DeviceDatabase &operator=(DeviceDatabase &&other) noexcept;
    DeviceDatabase(const DeviceDatabase &) = delete;
    DeviceDatabase &operator=(const DeviceDatabase &) = delete;

    // Opens `mainPath`; when `walPath` names a non-empty file, the pair is
    // opened from a private copy so that the log's rows are read too.
    // The result is empty (get() == nullptr) when nothing usable was found.
    static DeviceDatabase Open(const std::string &mainPath, const std::string &walPath = std::string());

    sqlite3 *get() const { return db_.get(); }
    explicit operator bool() const { return db_ != nullptr; }
    // True when the rows came through a copy with its write-ahead log.
    bool usedLog() const { return copy_ != nullptr; }

private:
    std::unique_ptr<PrivateTempFolder> copy_;  // declared first: outlives the handle
    SqliteHandle db_;
};

// Opens the stored file `storedName` of the backup, together with the stored
// "-wal" file that the manifest lists for the same domain and path + "-wal".
DeviceDatabase OpenStoredDatabase(const Mbdb &manifest, const std::string &storedName);

// True when the database has a table (or view) of this name (any case).
bool HasTable(sqlite3 *db, const std::string &table);

// The column names of a table in their order; empty when the table is absent.
std::vector<std::string> TableColumns(sqlite3 *db, const std::string &table);

// True when `table` has `column` (names compared without regard to case, as
// SQLite does).
bool HasColumn(sqlite3 *db, const std::string &table, const std::string &column);

// The first of `candidates` that `table` has, or "" when it has none.
std::string FirstColumnOf(sqlite3 *db, const std::string &table, const std::vector<std::string> &candidates);

// Column helpers for prepared statements: SQL NULL gives "" / 0.
std::string ColumnText(sqlite3_stmt *st, int column);
bool ColumnIsNull(sqlite3_stmt *st, int column);

}  // namespace zvib

#endif
