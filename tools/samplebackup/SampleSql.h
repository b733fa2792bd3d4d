// Statements with bound values for the sample databases. A failing statement
// aborts: a broken fixture would make every later assertion meaningless.
#ifndef SAMPLE_SAMPLESQL_H
#define SAMPLE_SAMPLESQL_H

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace sample {

struct Blob {
    std::string bytes;
};
using Value = std::variant<std::nullptr_t, int64_t, double, std::string, Blob>;

// Runs one statement; gives the last inserted row id.
int64_t Run(sqlite3 *db, const char *sql, const std::vector<Value> &values);

// The first column of the first row, -1 when there is none.
int64_t QueryInt(sqlite3 *db, const char *sql, const std::vector<Value> &values);

}  // namespace sample

#endif
