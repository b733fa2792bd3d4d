// Read-only access to the databases stored in a backup, and the row loop
// every kind runs on them.
//
// The backup is never written. A stored database alone is opened read-only
// and "immutable", so SQLite creates no "-wal"/"-shm" files beside it. When
// the manifest lists a non-empty write-ahead log for it (same domain, path +
// "-wal"), database and log are copied into a private temporary folder and
// the copy is opened, so that the rows still in the log are seen. The copy
// is made once per backup list (every category reading the database shares
// it) and goes away with the manifest; when there is no room for it, the
// main file is read alone and the category notes ReadLogMissing.
//
// A device database may be hostile: statements that reach a view or a
// trigger are refused when prepared, and every statement has a work budget
// that stops it when it runs away (noted as ReadStopped).
#ifndef ZV_STOREDDATABASE_H
#define ZV_STOREDDATABASE_H

#include "../Mbdb.h"
#include "../PrivateFolders.h"
#include "../SqliteHandles.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zvib {

// The work budget of each statement, in SQLite virtual-machine steps: a base
// and a share per KiB of the files opened. Tests lower it.
void SetQueryBudget(uint64_t baseSteps, uint64_t stepsPerKiB);

// Opens a database file read-only and immutable; null on failure.
SqliteHandle OpenImmutable(const std::string &path);

// Like OpenImmutable, and also checks that the file reads as a database:
// null for a missing or empty file and for one that is not SQLite at all
// (an encrypted manifest, a text file).
SqliteHandle OpenImmutableDatabase(const std::string &utf8Path);

// A stored file of the backup with the record it was found by. An empty
// `path` means the record is unknown: the file is then opened without a log.
struct StoredFile {
    std::string storedName;
    std::string domain;
    std::string path;
};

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
    // opened from a private copy so that the log's rows are read too. When
    // the copy cannot be made or opened, the main file is opened alone.
    // The result is empty (get() == nullptr) when nothing usable was found.
    // With `insideFolder`, both files must be plain files below it. With
    // `owner`, the copy is shared with every later open of the same pair
    // for that manifest.
    static DeviceDatabase Open(const std::string &mainPath, const std::string &walPath = std::string(),
                               const char *insideFolder = nullptr, const Mbdb *owner = nullptr);

    // Opens folder/"db", a copy the caller wrote (with folder/"db-wal" beside
    // it when `withLog`), and owns the folder from then on. The files are
    // removed as soon as SQLite holds them open, so that no copy stays on
    // disk longer than the open itself took.
    static DeviceDatabase OpenPrivateCopy(std::unique_ptr<PrivateTempFolder> folder, bool withLog);

    sqlite3 *get() const { return db_.get(); }
    explicit operator bool() const { return db_ != nullptr; }
    // True when the rows came through a copy with its write-ahead log.
    bool usedLog() const { return copy_ != nullptr; }

private:
    std::shared_ptr<PrivateTempFolder> copy_;  // declared first: outlives the handle
    SqliteHandle db_;
};

// The one way the kinds open a stored database: the file with the log that
// the manifest lists for the same domain and path + "-wal". In an unlocked
// encrypted backup both are decrypted into a private copy first.
DeviceDatabase OpenStoredDatabase(const Mbdb &manifest, const StoredFile &file);

// The stored log of a stored database, or "" when the manifest has none.
// Looked up by path, so a large manifest is not built into records.
std::string FindLogStoredName(const Mbdb &manifest, const StoredFile &file);

// The copies of one of the manifest's database lists (databaseFiles), in
// manifest order, with the records they were filed from. Empty without a
// manifest.
std::vector<StoredFile> DatabaseFiles(const Mbdb *manifest, BackupDatabase which);

// Opens each of `files` in turn and hands its handle to `read` (null when it
// could not be opened); each copy is closed before the next one opens.
template <class Read>
void ReadEachDatabase(const Mbdb &manifest, const std::vector<StoredFile> &files, Read &&read)
{
    for (const StoredFile &file : files) {
        DeviceDatabase db = OpenStoredDatabase(manifest, file);
        read(db.get());
    }
}

// The same over one of the manifest's database lists; nothing without a manifest.
template <class Read>
void ReadEachDatabase(const Mbdb *manifest, BackupDatabase which, Read &&read)
{
    if (manifest)
        ReadEachDatabase(*manifest, DatabaseFiles(manifest, which), read);
}

// Row callback: the column count, the column texts (null for SQL NULL).
using RowFunction = std::function<void(int columns, char **values)>;

// Runs one statement, calling `row` for every result row. True when the
// statement ran to the end. A null handle fails. Never throws through SQLite:
// an exception in `row` stops the statement and is raised again afterwards.
bool RunRows(sqlite3 *db, const char *sql, const RowFunction &row);

}  // namespace zvib

#endif
