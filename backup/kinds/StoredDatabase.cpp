// Opening stored databases without touching the backup, and the row loop.
#include "StoredDatabase.h"

#include "../Locator.h"
#include "../../utility/ZVTool.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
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

PrivateTempFolder::PrivateTempFolder() {
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = (base && *base) ? base : "/tmp";
    if (tmpl.back() != '/')
        tmpl += '/';
    tmpl += "restavio-db-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        path_ = buf.data();
}

PrivateTempFolder::~PrivateTempFolder() {
    if (path_.empty())
        return;
    if (DIR *dir = opendir(path_.c_str())) {
        std::vector<std::string> names;
        while (struct dirent *e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
        closedir(dir);
        for (const std::string &name : names)
            unlink((path_ + "/" + name).c_str());
    }
    rmdir(path_.c_str());
}

namespace {

bool CopyFile(const std::string &from, const std::string &to) {
    ZVFile in(ZVOpenFile(from.c_str(), "rb"));
    if (!in)
        return false;
    ZVFile out(ZVOpenFile(to.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const size_t n = std::fread(buf.data(), 1, buf.size(), in.get());
        if (n > 0 && std::fwrite(buf.data(), 1, n, out.get()) != n)
            return false;
        if (n < buf.size())
            break;
    }
    if (std::ferror(in.get()))
        return false;
    return std::fclose(out.release()) == 0;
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

std::string FindWalStoredName(const Mbdb &manifest, BackupDatabase which, const std::string &storedName) {
    const std::string walPath = std::string(BackupDatabasePath(which)) + "-wal";
    const Mbdb::MBFileRecord *main = nullptr;
    for (const auto &record : manifest.records()) {
        if (record->storedName == storedName) {
            main = record.get();
            break;
        }
    }
    if (!main)
        return std::string();
    for (const auto &record : manifest.records()) {
        if (record->path == walPath && record->domain == main->domain)
            return record->storedName;
    }
    return std::string();
}

StoredDatabase::StoredDatabase(const Mbdb &manifest, BackupDatabase which, const std::string &storedName) {
    const std::string path = StoredFilePath(manifest, storedName);
    const std::string walName = FindWalStoredName(manifest, which, storedName);
    if (!walName.empty()) {
        const std::string walPath = StoredFilePath(manifest, walName);
        if (ZVGetFileSize(walPath.c_str()) > 0) {
            auto folder = std::make_unique<PrivateTempFolder>();
            const std::string copy = folder->ok() ? folder->path() + "/db" : std::string();
            if (!copy.empty() && CopyFile(path, copy) && CopyFile(walPath, copy + "-wal")) {
                // Applying a log needs a writable database and a shared-memory
                // index beside it; both live only in the private copy.
                sqlite3 *raw = nullptr;
                const int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
                SqliteHandle db(raw);
                if (rc == SQLITE_OK) {
                    copy_ = std::move(folder);
                    db_ = std::move(db);
                    return;
                }
            }
        }
    }
    db_ = OpenImmutable(path);
}

StoredDatabase::~StoredDatabase() {
    db_.reset();    // close before the copies are removed
    copy_.reset();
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
