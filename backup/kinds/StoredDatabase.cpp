// Opening stored databases without touching the backup, and the row loop.
#include "StoredDatabase.h"

#include "../Locator.h"
#include "../PrivateFolders.h"
#include "../ReadProblem.h"
#include "../crypto/StoredCrypto.h"
#include "../../utility/ZVFileDescriptor.h"
#include "../../utility/ZVTool.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

namespace zvib {

std::string SqliteFileUri(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    uri.reserve(path.size() + 16);
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

PrivateTempFolder::PrivateTempFolder() : path_(MakePrivateFolder()) {}

PrivateTempFolder::~PrivateTempFolder()
{
    RemovePrivateFolder(path_);
}

namespace {

// Copies at most the size the source had when opened, so a file that
// grows meanwhile cannot fill the temporary folder.
bool CopyFile(const std::string &from, const std::string &to)
{
    uint64_t left = 0;
    ZVFile in(ZVOpenPlainFile(from.c_str(), nullptr, &left));
    if (!in)
        return false;
    ZVFile out(ZVOpenFile(to.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buf(1 << 16);
    size_t n;
    while (left > 0 && (n = std::fread(buf.data(), 1, size_t(std::min<uint64_t>(buf.size(), left)), in.get())) > 0) {
        if (std::fwrite(buf.data(), 1, n, out.get()) != n)
            return false;
        left -= n;
    }
    if (std::ferror(in.get()))
        return false;
    return std::fclose(out.release()) == 0;
}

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

// Log copies shared by the categories of one backup list, per manifest.
struct CopyKey {
    std::string main, wal;
    uint64_t mainSize, walSize;
    int64_t mainTime, walTime;
    bool operator<(const CopyKey &o) const
    {
        return std::tie(main, wal, mainSize, walSize, mainTime, walTime) <
            std::tie(o.main, o.wal, o.mainSize, o.walSize, o.mainTime, o.walTime);
    }
};

std::mutex copiesMutex;
std::map<const Mbdb *, std::map<CopyKey, std::shared_ptr<PrivateTempFolder>>> copies;

bool PlainFileIn(const std::string &path, const char *folder)
{
    return bool(ZVFileDescriptor(ZVOpenPlainFileDescriptor(path.c_str(), folder, nullptr)));
}

CopyKey KeyOf(const std::string &main, const std::string &wal)
{
    struct stat a {
    }, b{};
    ::stat(main.c_str(), &a);
    ::stat(wal.c_str(), &b);
    return {main, wal, uint64_t(a.st_size), uint64_t(b.st_size), int64_t(a.st_mtime), int64_t(b.st_mtime)};
}

// Room for the copy, with a margin for SQLite's index beside it.
bool RoomFor(const std::string &folder, uint64_t bytes)
{
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0)
        return true;  // cannot tell: the copy itself will fail if it must
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize) >= bytes + (4u << 20);
}

// A new copy of the pair, or null when there is no room or it failed.
std::shared_ptr<PrivateTempFolder> MakeLogCopy(const std::string &mainPath, const std::string &walPath)
{
    auto folder = std::make_shared<PrivateTempFolder>();
    if (!folder->ok() || !RoomFor(folder->path(), FileBytes(mainPath) + FileBytes(walPath)))
        return nullptr;
    const std::string copy = folder->path() + "/db";
    if (!CopyFile(mainPath, copy) || !CopyFile(walPath, copy + "-wal"))
        return nullptr;
    return folder;
}

}  // namespace

void ReleaseLogCopies(const Mbdb *manifest)
{
    std::map<CopyKey, std::shared_ptr<PrivateTempFolder>> gone;
    std::lock_guard<std::mutex> lock(copiesMutex);
    auto it = copies.find(manifest);
    if (it != copies.end()) {
        gone.swap(it->second);
        copies.erase(it);
    }
}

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
        std::shared_ptr<PrivateTempFolder> folder;
        const CopyKey key = KeyOf(mainPath, walPath);
        if (owner) {
            // Held while copying, so two categories never copy the same pair.
            std::lock_guard<std::mutex> lock(copiesMutex);
            auto &mine = copies[owner];
            auto found = mine.find(key);
            if (found != mine.end()) {
                folder = found->second;
            } else {
                folder = MakeLogCopy(mainPath, walPath);
                if (folder)
                    mine[key] = folder;
            }
        } else {
            folder = MakeLogCopy(mainPath, walPath);
        }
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
