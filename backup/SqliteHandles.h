// Owners of SQLite's handles, and the URI a path is opened by. Below both
// the manifest and the device databases, which open their files with them.
#ifndef ZV_SQLITEHANDLES_H
#define ZV_SQLITEHANDLES_H

#include <sqlite3.h>

#include <memory>
#include <string>

namespace zvib {

struct SqliteClose {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteClose>;

struct SqliteStatementFinalize {
    void operator()(sqlite3_stmt *st) const
    {
        if (st)
            sqlite3_finalize(st);
    }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalize>;

// "file:" URI of a local path, with every byte outside the unreserved set
// percent-escaped, so that '%', '?', '#' and non-ASCII folder names stay part
// of the path.
std::string SqliteFileUri(const std::string &path);

}  // namespace zvib

#endif
