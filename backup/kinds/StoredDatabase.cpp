// Opening stored databases without touching the backup, and the row loop.
#include "StoredDatabase.h"

#include "../Locator.h"
#include "../PrivateFolders.h"
#include "../ReadProblem.h"
#include "../crypto/StoredCrypto.h"
#include "LogCopies.h"
#include "../../utility/ZVFileDescriptor.h"
#include "../../utility/ZVTool.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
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

std::atomic<uint64_t> budgetBase{500000000};
std::atomic<uint64_t> budgetPerKiB{1000};

constexpr int kStepsPerTick = 128;

// The steps a statement may still take, counted in ticks of the progress
// handler and renewed as each statement starts; it lives as long as the
// connection (freed by SQLite through the destructor of the placeholder
// function that carries it).
struct Budget {
    uint64_t ticks;
    uint64_t ticksLeft;
};

int BudgetRenew(unsigned, void *context, void *, void *)
{
    auto *budget = static_cast<Budget *>(context);
    budget->ticksLeft = budget->ticks;
    return 0;
}

int BudgetTick(void *context)
{
    auto *budget = static_cast<Budget *>(context);
    if (budget->ticksLeft == 0) {
        NoteReadProblem(ReadStopped);
        return 1;  // interrupts the statement
    }
    --budget->ticksLeft;
    return 0;
}

void BudgetNothing(sqlite3_context *, int, sqlite3_value **) {}
void BudgetFree(void *context)
{
    delete static_cast<Budget *>(context);
}

// Only tables are read: a view (or trigger) of a hostile database can
// recurse or produce rows without end.
int Authorize(void *, int action, const char *, const char *, const char *, const char *throughViewOrTrigger)
{
    if (throughViewOrTrigger || action == SQLITE_RECURSIVE) {
        NoteReadProblem(ReadStopped);
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

uint64_t FileBytes(const std::string &path)
{
    return path.empty() ? 0 : ZVGetFileSize(path.c_str());
}

// Every connection the kinds use goes through here. `sharedCopy`: a private
// copy with its log that several connections may read at once; SQLite can
// only share the log's index among writable connections, so the copy is
// opened writable, queries only, and no checkpoint when it closes.
SqliteHandle OpenGuarded(const std::string &uri, uint64_t databaseBytes, bool sharedCopy = false)
{
    sqlite3 *raw = nullptr;
    const int mode = sharedCopy ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, mode | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    SqliteHandle db(raw);  // owns the handle even when the open failed
    if (rc != SQLITE_OK)
        return nullptr;
    // The first reader of a shared copy builds the log's index under a lock;
    // the others wait for it instead of failing at once.
    if (sharedCopy)
        sqlite3_busy_timeout(db.get(), 10000);
    if (sharedCopy &&
        (sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK ||
         sqlite3_exec(db.get(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK))
        return nullptr;
    const uint64_t steps = budgetBase.load() + databaseBytes / 1024 * budgetPerKiB.load();
    auto *budget = new Budget{steps / kStepsPerTick, steps / kStepsPerTick};
    if (sqlite3_create_function_v2(db.get(), "restavio_budget", 0, SQLITE_UTF8, budget, &BudgetNothing, nullptr,
                                   nullptr, &BudgetFree) != SQLITE_OK)
        return nullptr;  // SQLite has called BudgetFree already
    sqlite3_progress_handler(db.get(), kStepsPerTick, &BudgetTick, budget);
    sqlite3_trace_v2(db.get(), SQLITE_TRACE_STMT, &BudgetRenew, budget);
    sqlite3_set_authorizer(db.get(), &Authorize, nullptr);
    return db;
}

}  // namespace

void SetQueryBudget(uint64_t baseSteps, uint64_t stepsPerKiB)
{
    budgetBase = baseSteps;
    budgetPerKiB = stepsPerKiB;
}

SqliteHandle OpenImmutable(const std::string &path)
{
    return OpenGuarded(SqliteFileUri(path) + "?immutable=1", FileBytes(path));
}

SqliteHandle OpenImmutableDatabase(const std::string &utf8Path)
{
    if (utf8Path.empty() || ZVGetFileSize(utf8Path.c_str()) == 0)
        return nullptr;
    SqliteHandle db = OpenImmutable(utf8Path);
    if (!ReadsAsDatabase(db.get()))
        return nullptr;
    return db;
}

DeviceDatabase::~DeviceDatabase()
{
    db_.reset();  // close before the copy is removed
}

DeviceDatabase &DeviceDatabase::operator=(DeviceDatabase &&other) noexcept
{
    if (this != &other) {
        db_.reset();  // close before the old copy goes away
        copy_ = std::move(other.copy_);
        db_ = std::move(other.db_);
    }
    return *this;
}

namespace {

bool PlainFileIn(const std::string &path, const char *folder)
{
    return bool(ZVFileDescriptor(ZVOpenPlainFileDescriptor(path.c_str(), folder, nullptr)));
}

}  // namespace

DeviceDatabase DeviceDatabase::Open(const std::string &mainPath, const std::string &walPath, const char *insideFolder,
                                    const Mbdb *owner)
{
    DeviceDatabase result;
    // A link, FIFO or device where a database should be, or a file reached
    // through a linked folder, is not read at all.
    const auto refused = [insideFolder](const std::string &path) {
        return insideFolder && !path.empty() && ZVIsFileExists(path.c_str()) && !PlainFileIn(path, insideFolder);
    };
    if (refused(mainPath) || refused(walPath)) {
        NoteReadProblem(ReadRefused);
        return result;
    }
    if (mainPath.empty() || ZVGetFileSize(mainPath.c_str()) == 0)
        return result;
    const bool walWanted = !walPath.empty() && ZVGetFileSize(walPath.c_str()) > 0;

    if (walWanted) {
        std::shared_ptr<PrivateTempFolder> folder = LogCopy(mainPath, walPath, owner);
        if (folder) {
            // Not immutable, so the log is read. Whatever SQLite creates
            // beside the copy (its shared-memory index) stays in the folder.
            const std::string copy = folder->path() + "/db";
            SqliteHandle db = OpenGuarded(SqliteFileUri(copy), FileBytes(copy) + FileBytes(copy + "-wal"), true);
            if (ReadsAsDatabase(db.get())) {
                result.copy_ = std::move(folder);
                result.db_ = std::move(db);
                return result;
            }
        }
        // The main file's rows are still read, but the category says that
        // the log's rows are missing.
        NoteReadProblem(ReadLogMissing);
    }
    result.db_ = OpenImmutableDatabase(mainPath);
    return result;
}

DeviceDatabase DeviceDatabase::OpenPrivateCopy(std::unique_ptr<PrivateTempFolder> folder, bool withLog)
{
    DeviceDatabase result;
    if (!folder || !folder->ok())
        return result;
    const std::string copy = folder->path() + "/db";
    SqliteHandle db;
    if (withLog) {
        // Read-only but not immutable, so that the log's rows are read.
        db = OpenGuarded(SqliteFileUri(copy), FileBytes(copy) + FileBytes(copy + "-wal"));
    } else {
        db = OpenImmutable(copy);
    }
    // The first read opens the database, its log and the log's index; SQLite
    // keeps them open, so their names can go at once.
    const bool reads = ReadsAsDatabase(db.get());
    RemovePrivateFolder(folder->path());
    if (!reads)
        return result;
    result.copy_ = std::move(folder);
    result.db_ = std::move(db);
    return result;
}

std::string FindLogStoredName(const Mbdb &manifest, const StoredFile &file)
{
    if (file.path.empty())
        return std::string();
    const std::string walPath = file.path + "-wal";
    // The path index answers for the last record with this path; only when
    // that one lies in another domain are the others looked for.
    const Mbdb::MBFileRecord *last = manifest.FindRecord(walPath);
    if (!last)
        return std::string();
    if (last->domain == file.domain)
        return last->storedName;
    std::string found;
    manifest.ForEachPath([&](size_t index, std::string_view domain, std::string_view path) {
        if (!found.empty() || path != walPath || domain != file.domain)
            return;
        if (const Mbdb::MBFileRecord *r = manifest.RecordAt(index))
            found = r->storedName;
    });
    return found;
}

namespace {

// The record a stored file came from: by path, checked against the name.
const Mbdb::MBFileRecord *RecordOf(const Mbdb &manifest, const StoredFile &file)
{
    if (!file.path.empty()) {
        const Mbdb::MBFileRecord *last = manifest.FindRecord(file.path);
        if (last && last->storedName == file.storedName)
            return last;
    }
    return manifest.FindByStoredName(file.storedName);
}

// The stored database (and its log) decrypted into a private copy and opened.
DeviceDatabase OpenDecryptedDatabase(const Mbdb &manifest, const StoredFile &file)
{
    const Mbdb::MBFileRecord *main = RecordOf(manifest, file);
    if (!main)
        return DeviceDatabase();
    // The main file decrypted into a new private folder; a file the backup
    // does not hold is simply absent, as it is unencrypted.
    const auto decryptMain = [&](std::unique_ptr<PrivateTempFolder> &folder) {
        folder = std::make_unique<PrivateTempFolder>();
        const int error = folder->ok() ? DecryptToPrivateFile(manifest, *main, folder->path() + "/db") : ENOSPC;
        if (error != 0 && error != ENOENT)
            NoteReadProblem(ReadUndecryptable);
        return error == 0;
    };
    std::unique_ptr<PrivateTempFolder> folder;
    if (!decryptMain(folder))
        return DeviceDatabase();

    bool withLog = false;
    const std::string logName = FindLogStoredName(manifest, file);
    if (!logName.empty()) {
        const Mbdb::MBFileRecord *log = manifest.FindRecord(file.path + "-wal");
        if (!log || log->storedName != logName)
            log = manifest.FindByStoredName(logName);
        // A log that cannot be decrypted still leaves the main file's rows,
        // and the category says that the log's rows are missing.
        const std::string logCopy = folder->path() + "/db-wal";
        const int error = log ? DecryptToPrivateFile(manifest, *log, logCopy) : ENOENT;
        if (error == 0)
            withLog = ZVGetFileSize(logCopy.c_str()) > 0;
        else if (error != ENOENT)
            NoteReadProblem(ReadLogMissing);
        if (!withLog)
            ::unlink(logCopy.c_str());
    }
    DeviceDatabase db = DeviceDatabase::OpenPrivateCopy(std::move(folder), withLog);
    if (!db && withLog) {
        // A damaged log: the main file alone, decrypted afresh.
        NoteReadProblem(ReadLogMissing);
        if (decryptMain(folder))
            db = DeviceDatabase::OpenPrivateCopy(std::move(folder), false);
    }
    return db;
}

}  // namespace

DeviceDatabase OpenStoredDatabase(const Mbdb &manifest, const StoredFile &file)
{
    if (manifest.fileKeys())
        return OpenDecryptedDatabase(manifest, file);
    const std::string walName = FindLogStoredName(manifest, file);
    return DeviceDatabase::Open(StoredFilePath(manifest, file.storedName),
                                walName.empty() ? std::string() : StoredFilePath(manifest, walName),
                                manifest.backupFolder().c_str(), &manifest);
}

std::vector<StoredFile> DatabaseFiles(const Mbdb *manifest, BackupDatabase which)
{
    std::vector<StoredFile> files;
    if (!manifest)
        return files;
    const std::vector<std::string> &names = manifest->databaseFiles(which);
    if (names.empty())
        return files;
    const std::string path = BackupDatabasePath(which);
    // Usually one copy: the last record with the path is then the one.
    if (names.size() == 1) {
        const Mbdb::MBFileRecord *r = manifest->FindRecord(path);
        if (r && r->storedName == names[0]) {
            files.push_back({names[0], r->domain, path});
            return files;
        }
    }
    // Several copies: one walk over the paths, building only the matches.
    std::vector<StoredFile> found;
    manifest->ForEachPath([&](size_t index, std::string_view, std::string_view p) {
        if (p != path)
            return;
        if (const Mbdb::MBFileRecord *r = manifest->RecordAt(index))
            found.push_back({r->storedName, r->domain, r->path});
    });
    // The list decides what is opened; a name without its record is opened
    // without a log.
    files.reserve(names.size());
    size_t next = 0;
    for (const std::string &name : names) {
        StoredFile file{name, std::string(), std::string()};
        for (size_t k = next; k < found.size(); ++k) {
            if (found[k].storedName == name) {
                file = found[k];
                next = k + 1;
                break;
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

bool RunRows(sqlite3 *db, const char *sql, const RowFunction &row)
{
    if (!db || !sql)
        return false;
    const char *next = sql;
    while (*next) {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db, next, -1, &raw, &next) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return false;
        }
        if (!raw)
            continue;  // blanks or a comment
        SqliteStatement st(raw);
        const int columns = sqlite3_column_count(raw);
        std::vector<char *> values(static_cast<size_t>(columns));
        std::vector<std::string> mended(static_cast<size_t>(columns));
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
                const size_t length = static_cast<size_t>(sqlite3_column_bytes(raw, i));
                values[size_t(i)] = const_cast<char *>(text);
                // Texts are read by their length: a zero byte inside becomes
                // U+FFFD instead of silently ending the text.
                if (text && std::memchr(text, 0, length)) {
                    std::string &m = mended[size_t(i)];
                    m.clear();
                    for (size_t k = 0; k < length; ++k) {
                        if (text[k])
                            m += text[k];
                        else
                            m += "\xEF\xBF\xBD";
                    }
                    values[size_t(i)] = &m[0];
                }
            }
            row(columns, values.data());
        }
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}

}  // namespace zvib
