// Opening stored databases: URI escaping and the private copy for logs.
#include "kinds/StoredDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

using namespace zvib;

TEST(SqliteFileUri, EscapesEverythingThatIsNotPlainPath) {
    EXPECT_EQ(SqliteFileUri("/tmp/a/b.db"), "file:/tmp/a/b.db");
    EXPECT_EQ(SqliteFileUri("/tmp/50% off?/#1/x"), "file:/tmp/50%25%20off%3F/%231/x");
    EXPECT_EQ(SqliteFileUri("/tmp/caf\xC3\xA9"), "file:/tmp/caf%C3%A9");
    EXPECT_EQ(SqliteFileUri("/a&b=c"), "file:/a%26b%3Dc");
}

TEST(PrivateTempFolder, RemovesItselfWithItsFiles) {
    std::string path;
    {
        PrivateTempFolder folder;
        ASSERT_TRUE(folder.ok());
        path = folder.path();
        FILE *f = std::fopen((path + "/db").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(RunRows, ReportsFailureAndPassesNullColumns) {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    SqliteHandle db(raw);
    int rows = 0;
    bool sawNull = false;
    EXPECT_TRUE(RunRows(db.get(), "select 1, NULL union all select 2, 'x'", [&](int n, char **v) {
        ++rows;
        ASSERT_EQ(n, 2);
        sawNull = sawNull || v[1] == nullptr;
    }));
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(sawNull);
    EXPECT_FALSE(RunRows(db.get(), "select nothing from nowhere", [](int, char **) {}));
    EXPECT_FALSE(RunRows(nullptr, "select 1", [](int, char **) {}));
}
