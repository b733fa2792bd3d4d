// Looking up which tables and columns a device database really has, and
// reading columns of prepared statements. Opening the databases (read-only,
// with their write-ahead logs) is in kinds/StoredDatabase.h.
#ifndef ZV_MODERN_DEVICEDATABASE_H
#define ZV_MODERN_DEVICEDATABASE_H

#include "../kinds/StoredDatabase.h"  // SqliteHandle, SqliteStatement, DeviceDatabase

#include <sqlite3.h>

#include <string>
#include <vector>

namespace zvib {

// A prepared statement, or null when the database refuses the SQL.
SqliteStatement Prepare(sqlite3 *db, const std::string &sql);

// True when the database has a real table of this name (any case); a view
// of that name counts as none and is noted as a read problem.
bool HasTable(sqlite3 *db, const std::string &table);

// The column names of a table in their order; empty when the table is absent.
std::vector<std::string> TableColumns(sqlite3 *db, const std::string &table);

// True when `table` has `column` (names compared without regard to case, as
// SQLite does).
bool HasColumn(sqlite3 *db, const std::string &table, const std::string &column);

// Column helpers for prepared statements: SQL NULL gives "" / 0.
std::string ColumnText(sqlite3_stmt *st, int column);
bool ColumnIsNull(sqlite3_stmt *st, int column);

}  // namespace zvib

#endif
