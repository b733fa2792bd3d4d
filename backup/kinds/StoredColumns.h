// The columns one table of a device database really has, looked up once,
// so that a statement names only those and puts a literal in place of the
// others (columns come and go between versions of an app).
#ifndef ZV_STOREDCOLUMNS_H
#define ZV_STOREDCOLUMNS_H

#include "../modern/DeviceDatabase.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace zvib {

class StoredColumns {
public:
    StoredColumns(sqlite3 *db, const char *table) : columns_(TableColumns(db, table)) {}

    bool Has(const char *column) const
    {
        for (const std::string &c : columns_)
            if (sqlite3_stricmp(c.c_str(), column) == 0)
                return true;
        return false;
    }

    // `column` (a fixed name of the caller's) when the table has it, else
    // the SQL literal `fallback`.
    std::string Or(const char *column, const char *fallback = "null") const
    {
        return Has(column) ? std::string(column) : std::string(fallback);
    }

private:
    std::vector<std::string> columns_;
};

}  // namespace zvib

#endif
