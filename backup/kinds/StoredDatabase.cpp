// Opening stored databases without touching the backup, and the row loop.
#include "StoredDatabase.h"

#include "../Locator.h"
#include "../PrivateFolders.h"
#include "../crypto/StoredCrypto.h"
#include "../../utility/ZVTool.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

namespace zvib {

std::string SqliteFileUri(const std::string &path) {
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

PrivateTempFolder::~PrivateTempFolder() { RemovePrivateFolder(path_); }

namespace {

bool CopyFile(const std::string &from, const std::string &to) {
    ZVFile in(ZVOpenFile(from.c_str(), "rb"));
    if (!in)
        return false;
    ZVFile out(ZVOpenFile(to.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buf(1 << 16);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0) {
        if (std::fwrite(buf.data(), 1, n, out.get()) != n)
            return false;
    }
    if (std::ferror(in.get()))
        return false;
    return std::fclose(out.release()) == 0;
}

// A file that is not a database only fails at its first read, never at open.
bool ReadsAsDatabase(sqlite3 *db) {
    sqlite3_stmt *raw = nullptr;
    if (!db || sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    SqliteStatement st(raw);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

}  // namespace

SqliteHandle OpenImmutable(const std::string &path) {
    sqlite3 *raw = nullptr;
    const std::string uri = SqliteFileUri(path) + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteHandle db(raw);  // owns the handle even when the open failed
    if (rc != SQLITE_OK)
        db.reset();
    return db;
}

SqliteHandle OpenImmutableDatabase(const std::string &utf8Path) {
    if (utf8Path.empty() || ZVGetFileSize(utf8Path.c_str()) == 0)
        return nullptr;
    SqliteHandle db = OpenImmutable(utf8Path);
    if (!ReadsAsDatabase(db.get()))
        return nullptr;
    return db;
}

DeviceDatabase::~DeviceDatabase() {
    db_.reset();  // close before the copy is removed
}

DeviceDatabase &DeviceDatabase::operator=(DeviceDatabase &&other) noexcept {
    if (this != &other) {
        db_.reset();  // close before the old copy goes away
        copy_ = std::move(other.copy_);
        db_ = std::move(other.db_);
    }
    return *this;
}

DeviceDatabase DeviceDatabase::Open(const std::string &mainPath, const std::string &walPath) {
    DeviceDatabase result;
    if (mainPath.empty() || ZVGetFileSize(mainPath.c_str()) == 0)
        return result;

    if (!walPath.empty() && ZVGetFileSize(walPath.c_str()) > 0) {
        auto folder = std::make_unique<PrivateTempFolder>();
        const std::string copy = folder->ok() ? folder->path() + "/db" : std::string();
        if (!copy.empty() && CopyFile(mainPath, copy) && CopyFile(walPath, copy + "-wal")) {
            // Not immutable, so the log is read; read-only, so closing does
            // not spend time folding the log back. Whatever SQLite creates
            // beside the copy (its shared-memory index) stays in the folder.
            sqlite3 *raw = nullptr;
            const int rc =
                sqlite3_open_v2(SqliteFileUri(copy).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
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

DeviceDatabase DeviceDatabase::OpenPrivateCopy(std::unique_ptr<PrivateTempFolder> folder, bool withLog) {
    DeviceDatabase result;
    if (!folder || !folder->ok())
        return result;
    const std::string copy = folder->path() + "/db";
    SqliteHandle db;
    if (withLog) {
        // Read-only but not immutable, so that the log's rows are read.
        sqlite3 *raw = nullptr;
        const int rc =
            sqlite3_open_v2(SqliteFileUri(copy).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK)
            db.reset();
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

std::string FindLogStoredName(const Mbdb &manifest, const StoredFile &file) {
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

DeviceDatabase OpenStoredDatabase(const Mbdb &manifest, const StoredFile &file) {
    if (manifest.fileKeys())
        return OpenDecryptedDatabase(manifest, file);
    const std::string walName = FindLogStoredName(manifest, file);
    return DeviceDatabase::Open(StoredFilePath(manifest, file.storedName),
                                walName.empty() ? std::string() : StoredFilePath(manifest, walName));
}

std::vector<StoredFile> DatabaseFiles(const Mbdb *manifest, BackupDatabase which) {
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

namespace {

struct RowContext {
    const RowFunction *row;
    std::exception_ptr error;
};

int RowTrampoline(void *context, int columns, char **values, char **) {
    auto *ctx = static_cast<RowContext *>(context);
    try {
        (*ctx->row)(columns, values);
    } catch (...) {
        ctx->error = std::current_exception();
        return 1;
    }
    return 0;
}

}  // namespace

bool RunRows(sqlite3 *db, const char *sql, const RowFunction &row) {
    if (!db)
        return false;
    RowContext ctx{&row, nullptr};
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, RowTrampoline, &ctx, &error);
    if (error)
        sqlite3_free(error);
    if (ctx.error)
        std::rethrow_exception(ctx.error);
    return rc == SQLITE_OK;
}

}  // namespace zvib
