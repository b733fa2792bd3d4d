// Read-only access to the databases stored in a backup, and the row loop
// every kind runs on them.
#ifndef ZV_STOREDDATABASE_H
#define ZV_STOREDDATABASE_H

#include "../Mbdb.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zvib {

struct SqliteClose {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteClose>;

// "file:" URI of a local path, with every byte outside the unreserved set
// percent-escaped, so that '%', '?', '#' and non-ASCII folder names stay part
// of the path.
std::string SqliteFileUri(const std::string &path);

// A private temporary folder, removed with everything in it when destroyed.
class PrivateTempFolder {
public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// One stored database opened for reading. The backup is never written: the
// stored file is opened immutable; when the manifest holds a non-empty write-
// ahead log for it, database and log are copied into a private folder and the
// copy is opened, so that the rows still in the log are seen.
class StoredDatabase {
public:
    StoredDatabase(const Mbdb &manifest, BackupDatabase which, const std::string &storedName);
    ~StoredDatabase();
    StoredDatabase(const StoredDatabase &) = delete;
    StoredDatabase &operator=(const StoredDatabase &) = delete;

    // The open handle, or null when the file could not be opened.
    sqlite3 *handle() const { return db_.get(); }

private:
    std::unique_ptr<PrivateTempFolder> copy_;  // declared first: outlives the handle
    SqliteHandle db_;
};

// Opens a database file read-only and immutable; null on failure.
SqliteHandle OpenImmutable(const std::string &path);

// The stored name of the write-ahead log that belongs to a stored database
// (same domain, path + "-wal"), or "" when the manifest has none.
std::string FindWalStoredName(const Mbdb &manifest, BackupDatabase which, const std::string &storedName);

// Row callback: the column count, the column texts (null for SQL NULL).
using RowFunction = std::function<void(int columns, char **values)>;

// Runs one statement, calling `row` for every result row. True when the
// statement ran to the end. A null handle fails. Never throws through SQLite:
// an exception in `row` stops the statement and is raised again afterwards.
bool RunRows(sqlite3 *db, const char *sql, const RowFunction &row);

}  // namespace zvib

#endif
