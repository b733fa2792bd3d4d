// Schema look-ups and column helpers.
#include "DeviceDatabase.h"

#include "../ReadProblem.h"

#include <vector>

namespace zvib {

SqliteStatement Prepare(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *raw = nullptr;
    // With a null db the call is skipped and raw stays null, which sqlite3_finalize accepts as a
    // no-op.
    if (!db || sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return SqliteStatement(raw);
}

bool HasTable(sqlite3 *db, const std::string &table)
{
    if (!db)
        return false;
    sqlite3_stmt *raw = nullptr;
    // Gives 1 for a table and 0 for a view. The descending order puts a table first, so a single
    // step decides.
    if (sqlite3_prepare_v2(db,
                           "select type = 'table' from sqlite_master where type in ('table','view') and name = ?1 "
                           "collate nocase order by type = 'table' desc",
                           -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    SqliteStatement st(raw);
    sqlite3_bind_text(st.get(), 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    // An absent name is an ordinary answer and is not noted as a read problem, unlike the view
    // case below.
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        return false;
    // A view in a table's place could recurse or never end: the category
    // reads as incomplete rather than empty.
    if (sqlite3_column_int(st.get(), 0) != 1) {
        NoteReadProblem(ReadStopped);
        return false;
    }
    return true;
}

std::vector<std::string> TableColumns(sqlite3 *db, const std::string &table)
{
    std::vector<std::string> columns;
    if (!db || !HasTable(db, table))
        return columns;
    sqlite3_stmt *raw = nullptr;
    // The table-valued form takes the name as a bound value, never as SQL.
    if (sqlite3_prepare_v2(db, "select name from pragma_table_info(?1)", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return columns;
    }
    SqliteStatement st(raw);
    sqlite3_bind_text(st.get(), 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        columns.push_back(ColumnText(st.get(), 0));
    return columns;
}

bool HasColumn(sqlite3 *db, const std::string &table, const std::string &column)
{
    // The column list is queried afresh on every call; an absent table gives an empty list and so
    // false.
    for (const std::string &c : TableColumns(db, table)) {
        if (sqlite3_stricmp(c.c_str(), column.c_str()) == 0)
            return true;
    }
    return false;
}

std::string ColumnText(sqlite3_stmt *st, int column)
{
    const unsigned char *text = sqlite3_column_text(st, column);
    if (!text)
        return std::string();
    // The byte count is asked after sqlite3_column_text, so it measures the UTF-8 form. Passing it
    // explicitly keeps embedded zero bytes.
    return std::string(reinterpret_cast<const char *>(text), static_cast<size_t>(sqlite3_column_bytes(st, column)));
}

bool ColumnIsNull(sqlite3_stmt *st, int column)
{
    // Ask this before ColumnText reads the same column: once SQLite has converted a value, the
    // result of sqlite3_column_type is undefined.
    return sqlite3_column_type(st, column) == SQLITE_NULL;
}

}  // namespace zvib
