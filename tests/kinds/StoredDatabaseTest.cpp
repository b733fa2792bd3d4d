// Opening stored databases: URI escaping and the private copy for logs.
#include "kinds/StoredDatabase.h"
#include "kinds/LogCopies.h"

#include "KindsTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace zvib;

// Checks how a stored SQLite database is opened: its path escaped for a file URI, its rows passed
// to a callback, and its log matched by domain as well as path. The last test builds a backup
// holding the same database paths in several domains, opens each copy through the loaded manifest
// and compares its rows. Folder snapshots before and after show that opening leaves the backup's
// files as they were.
TEST(SqliteFileUri, EscapesEverythingThatIsNotPlainPath)
{
    EXPECT_EQ(SqliteFileUri("/tmp/a/b.db"), "file:/tmp/a/b.db");
    // SQLite decodes %HH in a file URI and ends the path at ? or #, so these characters must be
    // escaped to reach the same file. Slashes stay as separators.
    EXPECT_EQ(SqliteFileUri("/tmp/50% off?/#1/x"), "file:/tmp/50%25%20off%3F/%231/x");
    EXPECT_EQ(SqliteFileUri("/tmp/caf\xC3\xA9"), "file:/tmp/caf%C3%A9");
    EXPECT_EQ(SqliteFileUri("/a&b=c"), "file:/a%26b%3Dc");
}

TEST(PrivateTempFolder, RemovesItselfWithItsFiles)
{
    std::string path;
    {
        PrivateTempFolder folder;
        ASSERT_TRUE(folder.ok());
        path = folder.path();
        // A file inside matters because a plain rmdir fails on a folder that is not empty.
        FILE *f = std::fopen((path + "/db").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(RunRows, ReportsFailureAndPassesNullColumns)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    SqliteHandle db(raw);
    int rows = 0;
    bool sawNull = false;
    EXPECT_TRUE(RunRows(db.get(), "select 1, NULL union all select 2, 'x'", [&](int n, char **v) {
        ++rows;
        // A failed ASSERT_EQ returns from this lambda only, not from the test, but it still keeps
        // v[1] from being read when there are too few columns.
        ASSERT_EQ(n, 2);
        sawNull = sawNull || v[1] == nullptr;
    }));
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(sawNull);
    EXPECT_FALSE(RunRows(db.get(), "select nothing from nowhere", [](int, char **) {}));
    EXPECT_FALSE(RunRows(nullptr, "select 1", [](int, char **) {}));
}

namespace {

std::vector<std::string> Values(sqlite3 *db)
{
    std::vector<std::string> values;
    // Rows come back in insertion order, so the database's own row precedes the one from its log.
    // A NULL becomes an empty string, which keeps one entry per row.
    RunRows(db, "select x from t order by rowid", [&](int n, char **v) { values.push_back(n > 0 && v[0] ? v[0] : ""); });
    return values;
}

std::vector<std::string> FilesBelow(const std::string &folder)
{
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(entry.path().string() + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    // Directory iteration has no defined order, so two snapshots can be compared only once sorted.
    std::sort(files.begin(), files.end());
    return files;
}

void Table(sqlite3 *db, const char *value)
{
    // This runs twice on a database with a log, so the second call must accept the existing table
    // and just add its row.
    sample::Exec(db,
                 std::string("CREATE TABLE IF NOT EXISTS t (x); INSERT INTO t VALUES (") + sample::Quote(value) + ");");
}

}  // namespace

// Copies of one database in several domains each take the log of their own
// domain, found by path. The fault this guards against: taking the last log
// with the path whatever its domain, which reads another copy's rows.
TEST(OpenStoredDatabase, EachCopyTakesTheLogOfItsOwnDomain)
{
    kindtest::TempRoot root("stored");
    kindtest::TempRoot tmp("stored-tmp");
    kindtest::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    sample::BackupBuilder builder(root.path() + "device/");
    const std::string calendar = BackupDatabasePath(CalendarDb);
    const std::string notes = BackupDatabasePath(NotesDb);
    ASSERT_TRUE(sample::AddWalDatabase(
        builder, "HomeDomain", calendar, [](sqlite3 *db) { Table(db, "home"); },
        [](sqlite3 *db) { Table(db, "home log"); }));
    ASSERT_TRUE(sample::AddWalDatabase(
        builder, "AppDomain-com.example.cal", calendar, [](sqlite3 *db) { Table(db, "app"); },
        [](sqlite3 *db) { Table(db, "app log"); }));
    // A notes copy whose log exists only in another domain: read alone.
    ASSERT_TRUE(sample::AddWalDatabase(
        builder, "AppDomain-com.example.notes", notes, [](sqlite3 *db) { Table(db, "other"); },
        [](sqlite3 *db) { Table(db, "other log"); }));
    ASSERT_TRUE(builder.AddDatabase("HomeDomain", notes, [](sqlite3 *db) { Table(db, "plain"); }));
    ASSERT_TRUE(builder.Write());

    Mbdb manifest;
    ASSERT_TRUE(manifest.Load(builder.folder()));
    // Taken after Write and before the first open, so a -wal or -shm file that SQLite leaves
    // beside a database would show up as a difference.
    const auto before = FilesBelow(builder.folder());

    // The vectors run in parallel: element i of each describes the i-th file that DatabaseFiles
    // returns, so their order matters.
    struct Case {
        BackupDatabase which;
        std::vector<std::string> domains;
        std::vector<std::vector<std::string>> rows;
        std::vector<bool> log;
    };
    const Case cases[] = {
        {CalendarDb, {"HomeDomain", "AppDomain-com.example.cal"}, {{"home", "home log"}, {"app", "app log"}}, {true, true}},
        {NotesDb, {"AppDomain-com.example.notes", "HomeDomain"}, {{"other", "other log"}, {"plain"}}, {true, false}},
    };
    for (const Case &c : cases) {
        const std::vector<StoredFile> files = DatabaseFiles(&manifest, c.which);
        ASSERT_EQ(files.size(), c.domains.size()) << BackupDatabasePath(c.which);
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].domain);
            EXPECT_EQ(files[i].domain, c.domains[i]);
            EXPECT_EQ(files[i].storedName, manifest.databaseFiles(c.which)[i]);
            DeviceDatabase db = OpenStoredDatabase(manifest, files[i]);
            ASSERT_TRUE(db);
            EXPECT_EQ(db.usedLog(), c.log[i]);
            EXPECT_EQ(Values(db.get()), c.rows[i]);
        }
    }
    // Nothing was written beside the backup's files, and the copies go with
    // the manifest they were made for.
    EXPECT_EQ(FilesBelow(builder.folder()), before);
    // Each DeviceDatabase went out of scope within its loop pass, so these handles are gone before
    // the copies are released.
    ReleaseLogCopies(&manifest);
    EXPECT_TRUE(FilesBelow(tmp.path()).empty());
}
