// Writes "Manifest.db", the SQLite manifest of newer devices: one row per
// file in Files(fileID, domain, relativePath, flags, file), where `file` is a
// keyed archive of the file's description. An encrypted backup gets an
// opaque Manifest.db, as devices write it when a backup password is set.
#include "BackupBuilder.h"
#include "ModernEncoders.h"

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace sample {

namespace {

int FlagsForMode(uint16_t mode)
{
    switch (mode & 0170000) {
    case 0040000: return 2;  // directory
    case 0120000: return 4;  // symbolic link
    default: return 1;       // regular file
    }
}

// Bytes that no reader can take for SQLite: devices encrypt the whole file.
std::string OpaqueBytes(size_t n)
{
    std::string bytes(n, '\0');
    uint32_t x = 0x9E3779B9u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

}  // namespace

bool WriteManifestDb(const BackupBuilder &builder)
{
    const std::string path = builder.folder() + "Manifest.db";
    ::unlink(path.c_str());
    if (builder.facts.isEncrypted.value_or(false))
        return WriteFileBytes(path, OpaqueBytes(64 * 1024));
    return WriteManifestDbFile(path, builder.entries());
}

bool WriteManifestDbFile(const std::string &path, const std::vector<FileEntry> &entries)
{
    ::unlink(path.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    Exec(db,
         "PRAGMA journal_mode=DELETE;"
         "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags INTEGER, file BLOB);"
         "CREATE INDEX FilesDomainIdx ON Files(domain);"
         "CREATE INDEX FilesRelativePathIdx ON Files(relativePath);"
         "CREATE INDEX FilesFlagsIdx ON Files(flags);"
         "CREATE TABLE Properties (key TEXT PRIMARY KEY, value BLOB);"
         "BEGIN;");

    bool ok = true;
    sqlite3_stmt *st = nullptr;
    // "or replace": the same domain and path twice is one file on a device.
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO Files VALUES (?1, ?2, ?3, ?4, ?5)", -1, &st, nullptr) != SQLITE_OK)
        ok = false;
    uint64_t inode = 40000;
    for (const FileEntry &e : entries) {
        if (!ok)
            break;
        ArchivedFile file;
        file.relativePath = e.path;
        file.size = e.fileLength.value_or(e.contents.size());
        file.protectionClass = e.protectionClass;
        file.encryptionKey = e.encryptionKey;
        file.mode = e.mode;
        file.inode = ++inode;
        file.lastModified = e.modifiedUnix;
        file.lastStatusChange = e.modifiedUnix;
        file.birth = e.modifiedUnix;
        const std::string archive = EncodeArchivedFile(file);
        const std::string id = StoredNameOf(e.domain, e.path);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, e.domain.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, e.path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, FlagsForMode(e.mode));
        sqlite3_bind_blob(st, 5, archive.data(), static_cast<int>(archive.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (ok)
        ok = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    return ok;
}

}  // namespace sample
