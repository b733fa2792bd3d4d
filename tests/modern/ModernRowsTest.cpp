// Opening device databases with their write-ahead logs, looking up their
// shape, and the readers of the current database shapes, on sample-builder
// fixtures and on real device files.
#include "Locator.h"
#include "Mbdb.h"
#include "modern/DeviceDatabase.h"
#include "modern/MessageDatabase.h"
#include "modern/ModernDatabases.h"

#include "BackupBuilder.h"
#include "DeviceDatabases.h"
#include "ModernShapes.h"
#include "ModernTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using modern_test::TempFolder;

namespace {

namespace fs = std::filesystem;

// Returns the first column of the first row, or -1 when the query cannot be prepared or has no
// row. A real count is never negative, so a missing table cannot pass for an empty one.
int64_t Count(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        // After a failed prepare the pointer is null, and finalizing null does nothing.
        sqlite3_finalize(raw);
        return -1;
    }
    zvib::SqliteStatement st(raw);
    return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : -1;
}

// Collects paths, folders included, but not contents. The set sorts them, so two listings compare
// equal whatever order the file system returns.
std::set<std::string> FilesBelow(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        names.insert(e.path().string());
    return names;
}

// An in-memory database filled by `fill`.
struct MemoryDb {
    // A plain function pointer accepts lambdas only without captures, so each test writes its rows
    // as literals inside the lambda.
    explicit MemoryDb(void (*fill)(sqlite3 *))
    {
        sqlite3 *raw = nullptr;
        sqlite3_open(":memory:", &raw);
        // The handle takes the connection before `fill` runs, so it is owned from then on.
        db.reset(raw);
        fill(db.get());
    }
    sqlite3 *get() const { return db.get(); }
    // An in-memory database lives only as long as its connection, so the struct has to outlive all
    // use of get().
    zvib::SqliteHandle db;
};

// Points TMPDIR at a private folder for one test, to see what is left there.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string &path)
    {
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // changes the variable.
        if (const char *old = std::getenv("TMPDIR"))
            old_ = old;
        setenv("TMPDIR", path.c_str(), 1);
    }
    // Runs on each way out of the test, a failed ASSERT included, so the next test sees the former
    // setting. An empty old value means there was nothing to restore.
    ~ScopedTmpDir()
    {
        if (old_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", old_.c_str(), 1);
    }

private:
    std::string old_;
};

// ---- opening ----------------------------------------------------------------

TEST(DeviceDatabase, RowsOnlyInTheLogAreReadFromAPrivateCopy)
{
    REQUIRE_REALDATA(folder, "addressbook-ios16-wal-only");
    TempFolder tmp;
    // Declared after `tmp`, so TMPDIR is set back before the folder object it points to is
    // destroyed.
    ScopedTmpDir scoped(tmp.path());
    const std::string main = folder + "AddressBook.sqlitedb";

    // The main file alone is an empty database.
    zvib::SqliteHandle alone = zvib::OpenImmutableDatabase(main);
    // Opening must succeed although the log is left out; only then does the missing table show
    // that the rows are in the log.
    ASSERT_TRUE(alone);
    EXPECT_FALSE(zvib::HasTable(alone.get(), "ABPerson"));

    {
        // The inner block sets the life of the handle: the copy must exist while it is open and be
        // gone after the closing brace.
        zvib::DeviceDatabase db = zvib::DeviceDatabase::Open(main, main + "-wal");
        ASSERT_TRUE(db);
        EXPECT_TRUE(db.usedLog());
        EXPECT_EQ(Count(db.get(), "select count(*) from ABPerson"), 1);
        EXPECT_EQ(Count(db.get(), "select count(*) from ABMultiValue"), 1);
        // Shows that a copy was really made in the private folder; without this, the empty folder
        // checked afterwards would prove nothing.
        EXPECT_FALSE(FilesBelow(tmp.path()).empty());
    }
    // Closing removes the copy.
    EXPECT_TRUE(FilesBelow(tmp.path()).empty());
}

// Checks totals and then two single rows, one without a first name and one with an apostrophe in
// the last name.
TEST(DeviceDatabase, RealAddressBookWithItsLog)
{
    REQUIRE_REALDATA(folder, "addressbook-ios15");
    const std::string main = folder + "AddressBook.sqlitedb";
    zvib::DeviceDatabase db = zvib::DeviceDatabase::Open(main, main + "-wal");
    ASSERT_TRUE(db);
    EXPECT_EQ(Count(db.get(), "select count(*) from ABPerson"), 9);
    EXPECT_EQ(Count(db.get(), "select count(*) from ABMultiValue"), 13);
    EXPECT_EQ(Count(db.get(), "select count(*) from ABPerson where Organization = 'Apple Inc.' and First is null"), 1);
    // The doubled quote is SQL's way to write one apostrophe inside a string.
    EXPECT_EQ(Count(db.get(), "select count(*) from ABPerson where First = 'Thom' and Last = 'De''Fer'"), 1);
}

TEST(DeviceDatabase, StoredDatabaseWithLogLeavesTheBackupUntouched)
{
    TempFolder temp;
    sample::BackupBuilder builder(temp.path() + "phone/");
    builder.format = sample::BackupBuilder::ManifestFormat::Db;
    // The first callback writes the row that settles in the main file, the second the row that
    // stays in the log, so each row shows which part was read.
    ASSERT_TRUE(sample::AddWalDatabase(
        builder, "HomeDomain", "Library/Reminders/Container_v1/Stores/Data-1.sqlite",
        [](sqlite3 *db) {
            sample::CreateReminderStoreTables(db);
            sample::InsertReminder(db, {"settled", "", "Reminders", std::nullopt, false});
        },
        [](sqlite3 *db) {
            sample::InsertReminder(db, {"in the log", "", "Reminders", 720000000.0, true});
        }));
    ASSERT_TRUE(builder.Write());
    zvib::Mbdb manifest;
    ASSERT_TRUE(manifest.LoadManifestDb(builder.folder()));
    // Taken after the manifest is loaded, so the comparison at the end covers only what opening
    // and reading the store does.
    const auto before = FilesBelow(builder.folder());

    const auto stores = zvib::ReminderStoreFiles(manifest);
    ASSERT_EQ(stores.size(), 1u);  // the "-wal" record is not a store
    {
        // Closed at the end of this block, before the folder is listed again, so files left behind
        // by closing would be noticed as well.
        zvib::DeviceDatabase db = zvib::OpenStoredDatabase(manifest, stores[0]);
        ASSERT_TRUE(db);
        const auto rows = zvib::ReadReminderStore(db.get());
        ASSERT_EQ(rows.size(), 2u);
        // This row is only in the log, so finding it shows that the log was found through the
        // manifest and applied.
        EXPECT_EQ(rows[1].title, "in the log");
        EXPECT_TRUE(rows[1].completed);
    }
    // Opening a database with its log in place would make SQLite put further files beside it, such
    // as the shared-memory index, and the two sets would differ.
    EXPECT_EQ(FilesBelow(builder.folder()), before);
}

// Covers files that must give no handle, and then a good main file beside a useless log.
TEST(DeviceDatabase, UnusableFilesGiveNoHandleOrFallBackToTheMainFile)
{
    TempFolder temp;
    const std::string good = temp.path() + "good.db";
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(good.c_str(), &raw), SQLITE_OK);
        sample::Exec(raw, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        sqlite3_close(raw);
    }
    modern_test::WriteBytes(temp.path() + "text.db", "just some text, long enough to look like a header....");
    modern_test::WriteBytes(temp.path() + "empty.db", "");
    // 4096 equal bytes, which do not form the header a write-ahead log starts with.
    modern_test::WriteBytes(temp.path() + "garbage-wal", std::string(4096, '\x5A'));

    // SQLite by itself can create a missing file and takes a zero-length one for an empty
    // database. Here both must be refused, so a lost file is not mistaken for one without rows.
    EXPECT_FALSE(zvib::DeviceDatabase::Open(temp.path() + "missing.db"));
    EXPECT_FALSE(zvib::DeviceDatabase::Open(temp.path() + "empty.db"));
    EXPECT_FALSE(zvib::DeviceDatabase::Open(temp.path() + "text.db"));
    EXPECT_FALSE(zvib::OpenImmutableDatabase(temp.path() + "text.db"));

    // A log that SQLite cannot use does not cost the main file's rows.
    zvib::DeviceDatabase db = zvib::DeviceDatabase::Open(good, temp.path() + "garbage-wal");
    ASSERT_TRUE(db);
    // The row inserted above is still there, so the fall-back opened the real main file.
    EXPECT_EQ(Count(db.get(), "select count(*) from t"), 1);
}

// ---- schema look-ups --------------------------------------------------------

TEST(SchemaProbe, TablesAndColumnsAreLookedUpWithoutRunningNames)
{
    MemoryDb db([](sqlite3 *h) { sample::Exec(h, "CREATE TABLE Files (fileID TEXT, Domain TEXT);"); });
    EXPECT_TRUE(zvib::HasTable(db.get(), "Files"));
    // SQLite compares table names without regard to case, and the look-up has to agree with it.
    EXPECT_TRUE(zvib::HasTable(db.get(), "files"));
    EXPECT_FALSE(zvib::HasTable(db.get(), "Other"));
    // Columns come back in table order and spelled as declared, although HasColumn below ignores
    // case.
    EXPECT_EQ(zvib::TableColumns(db.get(), "Files"), (std::vector<std::string>{"fileID", "Domain"}));
    EXPECT_TRUE(zvib::HasColumn(db.get(), "Files", "domain"));
    EXPECT_FALSE(zvib::HasColumn(db.get(), "Files", "flags"));

    // A name is a value to look up, never SQL to run.
    const std::string hostile = "Files); DROP TABLE Files; --";
    EXPECT_FALSE(zvib::HasTable(db.get(), hostile));
    EXPECT_TRUE(zvib::TableColumns(db.get(), hostile).empty());
    // Asked once more after the hostile name, to show that the DROP inside it was not run.
    EXPECT_TRUE(zvib::HasTable(db.get(), "Files"));
    // A null handle is answered with false, so a caller may probe a database that failed to open.
    EXPECT_FALSE(zvib::HasTable(nullptr, "Files"));
}

// ---- messages ---------------------------------------------------------------

TEST(MessageRows, BodiesAndNanosecondDatesOfCurrentDevices)
{
    MemoryDb db([](sqlite3 *h) {
        sample::CreateSmsTables(h);
        // Inserted in the order 600000000, 600000060, 600000030 and over two chats, so neither
        // insertion order nor grouping by chat gives the expected result.
        sample::InsertModernMessages(h,
                                     {
                                         {7, "+1 415-555-0101", "first", false, 600000000, false},
                                         {7, "+1 415-555-0101", "only in the body", true, 600000060, true},
                                         {8, "ann@example.com", "\xF0\x9F\x91\x8B hi", true, 600000030, false},
                                     });
    });
    const auto rows = zvib::ReadMessageRows(db.get());
    ASSERT_EQ(rows.size(), 3u);
    // Date order across chats; nanoseconds become seconds.
    EXPECT_EQ(rows[0].text, "first");
    // In nanoseconds this date is 600000000000000000; divided by 1000000000 it gives the seconds
    // expected here.
    EXPECT_EQ(rows[0].appleSeconds, 600000000);
    EXPECT_EQ(rows[0].chatId, 7);
    EXPECT_EQ(rows[0].handle, "+1 415-555-0101");
    // The first four bytes are one emoji in UTF-8, which must come through unchanged.
    EXPECT_EQ(rows[1].text, "\xF0\x9F\x91\x8B hi");
    EXPECT_EQ(rows[1].chatId, 8);
    // The last flag of this row left the text column without the message, so the text had to be
    // taken from the body.
    EXPECT_EQ(rows[2].text, "only in the body");
    EXPECT_EQ(rows[2].isFromMe, 1);
    EXPECT_EQ(rows[2].service, "iMessage");
}

TEST(MessageRows, OlderShapesAndDamagedBodies)
{
    // No attributedBody column, second counts: read as before.
    MemoryDb older([](sqlite3 *h) {
        sample::Exec(h,
                     "CREATE TABLE message (ROWID INTEGER PRIMARY KEY, text TEXT, handle_id INTEGER, date INTEGER,"
                     " is_from_me INTEGER);"
                     "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY, id TEXT, country TEXT, service TEXT);"
                     "CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER);"
                     "INSERT INTO handle VALUES (1, '+15550100', 'us', 'SMS');"
                     "INSERT INTO chat_handle_join VALUES (3, 1);"
                     "INSERT INTO message VALUES (1, 'old text', 1, 400000000, 0), (2, NULL, 1, 400000100, 1);");
    });
    auto rows = zvib::ReadMessageRows(older.get());
    ASSERT_EQ(rows.size(), 2u);
    // A date this small is already in seconds and must not be divided.
    EXPECT_EQ(rows[0].appleSeconds, 400000000);
    // A NULL text in a table without a body column gives an empty string, and the message is still
    // listed.
    EXPECT_EQ(rows[1].text, "");

    MemoryDb damaged([](sqlite3 *h) {
        sample::CreateSmsTables(h);
        sample::InsertModernMessages(h, {{1, "x", "lost", true, 600000000, false}});
        // Overwrites the body that held the only copy of the text. The row must survive with empty
        // text, neither dropped nor filled with stray bytes.
        sample::Exec(h, "UPDATE message SET attributedBody = x'040b73747265616d7479706564';");
    });
    rows = zvib::ReadMessageRows(damaged.get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "");

    // The table has the right name but none of the needed columns, which must give no rows.
    MemoryDb none([](sqlite3 *h) { sample::Exec(h, "CREATE TABLE message (x);"); });
    EXPECT_TRUE(zvib::ReadMessageRows(none.get()).empty());
}

TEST(MessageRows, RealDesktopMessagesDatabase)
{
    REQUIRE_REALDATA(folder, "messages-macos");
    zvib::SqliteHandle db = zvib::OpenImmutableDatabase(folder + "chat.db");
    ASSERT_TRUE(db);
    const auto rows = zvib::ReadMessageRows(db.get());
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].appleSeconds, 469908586);
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with these words.
    EXPECT_EQ(rows[0].text.rfind("Hey Kenneth, it's Eireanne!", 0), 0u);
    for (const auto &row : rows)
        EXPECT_FALSE(row.text.empty());
}

// ---- call history -----------------------------------------------------------

TEST(CallRecords, CoreDataCallLog)
{
    MemoryDb db([](sqlite3 *h) {
        sample::CreateCallRecordTables(h);
        // The time and the length carry fractions on purpose: 717900000.75 and 125.9.
        sample::InsertCallRecord(h, {"+14155550101", 717900000.75, 125.9, true, true, "us", ""});
        sample::InsertCallRecord(h, {"+447700900123", 717910000, 0, false, false, "gb", "Chloé"});
    });
    const auto calls = zvib::ReadCallRecords(db.get());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].address, "+14155550101");
    // Fractions are cut off, not rounded: 717900000.75 stays 717900000, and the length of 125.9
    // becomes 125.
    EXPECT_EQ(calls[0].appleSeconds, 717900000);
    EXPECT_EQ(calls[0].durationSeconds, 125);
    EXPECT_TRUE(calls[0].originated);
    EXPECT_EQ(calls[0].countryCode, "us");
    EXPECT_EQ(calls[0].name, "");
    EXPECT_FALSE(calls[1].originated);
    EXPECT_FALSE(calls[1].answered);
    EXPECT_EQ(calls[1].name, "Chloé");

    // The older call log has other tables, so this reader returns nothing for it.
    MemoryDb other([](sqlite3 *h) { sample::CreateCallHistoryTables(h); });
    EXPECT_TRUE(zvib::ReadCallRecords(other.get()).empty());
}

// Two calls are the same when the numbers agree without spaces and punctuation and the times
// differ by at most one second.
TEST(CallRecords, ACallInBothDatabasesCountsOnce)
{
    zvib::CallDeduplicator seen;
    EXPECT_TRUE(seen.AddIfNew("+1 (415) 555-0101", 1696247200));
    EXPECT_FALSE(seen.AddIfNew("+14155550101", 1696247200));
    EXPECT_FALSE(seen.AddIfNew("+1 415-555-0101", 1696247201));  // rounding of the fraction
    EXPECT_TRUE(seen.AddIfNew("+14155550101", 1696247260));      // the next call a minute later
    EXPECT_TRUE(seen.AddIfNew("+14155550102", 1696247200));      // another number at the same time
    // The stored time is 1696247200, so one second earlier still counts as seen.
    EXPECT_TRUE(seen.Seen("+1 415 555 0101", 1696247199));
    // The refused call at 1696247201 was not stored. If it had been, 1696247202 would be its
    // neighbour and would count as seen.
    EXPECT_FALSE(seen.Seen("+14155550101", 1696247202));

    // Damaged dates at the ends of the range have no neighbour beyond them
    // (the sanitizer build caught an overflow here).
    EXPECT_TRUE(seen.AddIfNew("a", INT64_MAX));
    EXPECT_TRUE(seen.Seen("a", INT64_MAX - 1));
    // INT64_MIN is new although INT64_MAX is stored: stepping past one end must not wrap round to
    // the other.
    EXPECT_TRUE(seen.AddIfNew("a", INT64_MIN));
    EXPECT_FALSE(seen.AddIfNew("a", INT64_MIN + 1));
}

// ---- notes ------------------------------------------------------------------

TEST(NoteStore, TitlesDatesBodiesAndLockedNotes)
{
    // The date columns of the note table differ between systems, and both sets must give the same
    // notes.
    for (bool date3 : {true, false}) {
        SCOPED_TRACE(date3 ? "iOS 15 columns" : "iOS 13 columns");
        sqlite3 *raw = nullptr;
        sqlite3_open(":memory:", &raw);
        zvib::SqliteHandle db(raw);
        sample::CreateNoteStoreTables(db.get(), date3);
        sample::InsertNote(db.get(), {"Plan", "Plan\n<b>bold</b> & more", 700000000.5, 700000100});
        // The last value locks the note, so its text must not appear in the body.
        sample::InsertNote(db.get(), {"Secret", "Secret\npin 1234", 700000200, 700000300, true});
        // The trash is known by its folder type, never by its title.
        const int64_t trash = sample::InsertNoteFolder(db.get(), "Zuletzt gel\xC3\xB6scht", 1);
        // Has the title a trash folder might have but folder type 0, so its note must not count as
        // deleted.
        const int64_t named = sample::InsertNoteFolder(db.get(), "Recently Deleted", 0);
        sample::InsertNote(db.get(), {"Gone", "Gone\nsoon", 700000400, 700000500, false, trash});
        sample::InsertNote(db.get(), {"Kept", "Kept\nhere", 700000600, 700000700, false, named});

        const auto notes = zvib::ReadNoteStore(db.get());
        ASSERT_EQ(notes.size(), 4u);
        std::vector<bool> deleted;
        for (const auto &n : notes)
            deleted.push_back(n.deleted);
        // Only the third note is deleted: its folder has type 1 and a title in another language.
        EXPECT_EQ(deleted, (std::vector<bool>{false, false, true, false}));
        EXPECT_EQ(notes[2].text, "Gone\nsoon");  // kept, with its text
        EXPECT_EQ(notes[0].title, "Plan");
        EXPECT_EQ(notes[0].createdSeconds, 700000000);
        EXPECT_EQ(notes[0].modifiedSeconds, 700000100);
        EXPECT_FALSE(notes[0].locked);
        EXPECT_EQ(notes[0].text, "Plan\n<b>bold</b> & more");
        // The angle brackets and the ampersand in the note are text, so they are escaped;
        // otherwise the note's own "<b>" would act as markup.
        EXPECT_EQ(notes[0].bodyHtml, "Plan<br>\n&lt;b&gt;bold&lt;/b&gt; &amp; more");
        EXPECT_EQ(notes[1].title, "Secret");
        EXPECT_TRUE(notes[1].locked);
        EXPECT_EQ(notes[1].bodyHtml, "");
    }
}

// Locked notes are collected by title and must have no body; in the others the text must begin
// with the title.
TEST(NoteStore, RealIos15Store)
{
    REQUIRE_REALDATA(folder, "notestore-ios15");
    zvib::DeviceDatabase db = zvib::DeviceDatabase::Open(folder + "NoteStore.sqlite");
    ASSERT_TRUE(db);
    const auto notes = zvib::ReadNoteStore(db.get());
    ASSERT_EQ(notes.size(), 7u);
    std::set<std::string> locked;
    for (const auto &n : notes) {
        if (n.locked) {
            locked.insert(n.title);
            EXPECT_TRUE(n.bodyHtml.empty()) << n.title;
        } else {
            EXPECT_EQ(n.text.rfind(n.title, 0), 0u) << "the body starts with the title: " << n.title;
        }
    }
    // A set, because only membership matters: four of the seven notes are locked.
    EXPECT_EQ(
        locked,
        (std::set<std::string>{"My Secret Note", "iOS 14 Locked Note", "My Super Secret Note", "Secure iOS 15 Note"}));
    const auto &first = notes[3];  // Z_PK 11
    EXPECT_EQ(first.title, "My First Note");
    EXPECT_EQ(first.createdSeconds, 607048608);
    EXPECT_EQ(first.modifiedSeconds, 607048663);
    // The note ends with a newline, so the last break has nothing after it.
    EXPECT_EQ(first.bodyHtml, "My First Note<br>\n<br>\nThis is my first note.  Nothing special. <br>\n");
}

TEST(NoteStore, RealIos17StoreWithItsLog)
{
    REQUIRE_REALDATA(folder, "notestore-ios17");
    const std::string main = folder + "NoteStore.sqlite";
    zvib::DeviceDatabase db = zvib::DeviceDatabase::Open(main, main + "-wal");
    ASSERT_TRUE(db);
    const auto notes = zvib::ReadNoteStore(db.get());
    ASSERT_EQ(notes.size(), 13u);
    int locked = 0;
    // Set when the note is met, because the checks inside the loop would be passed over silently
    // if the title were missing.
    bool sawIos17 = false;
    for (const auto &n : notes) {
        locked += n.locked ? 1 : 0;
        if (n.title == "My iOS 17 Note") {
            sawIos17 = true;
            EXPECT_EQ(n.text, "My iOS 17 Note\nTest note 1");
            EXPECT_EQ(n.createdSeconds, 743869250);
        }
        if (n.title == "iOS 16 Note") {
            EXPECT_NE(n.text.find("This is DFIR Two. I wrote this sentence."), std::string::npos);
        }
        if (n.title == "New Note") {
            EXPECT_EQ(n.bodyHtml, "");  // no stored body at all
        }
    }
    EXPECT_EQ(locked, 6);
    EXPECT_TRUE(sawIos17);
}

// ---- reminders --------------------------------------------------------------

TEST(ReminderStore, BothStoreLayouts)
{
    // Reminders and lists either have tables of their own or share one object table; the expected
    // rows are the same for both.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one object table" : "reminder table");
        sqlite3 *raw = nullptr;
        sqlite3_open(":memory:", &raw);
        zvib::SqliteHandle db(raw);
        sample::CreateReminderStoreTables(db.get(), shared);
        sample::InsertReminder(db.get(), {"Call the dentist", "Ask about Friday", "Reminders", 718000000.5, false});
        sample::InsertReminder(db.get(), {"Buy milk", "", "Groceries", std::nullopt, true});

        const auto rows = zvib::ReadReminderStore(db.get());
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].title, "Call the dentist");
        EXPECT_EQ(rows[0].notes, "Ask about Friday");
        EXPECT_EQ(rows[0].listName, "Reminders");
        EXPECT_TRUE(rows[0].hasDueDate);
        // The half second of 718000000.5 is dropped.
        EXPECT_EQ(rows[0].dueSeconds, 718000000);
        EXPECT_FALSE(rows[0].completed);
        EXPECT_EQ(rows[1].listName, "Groceries");
        // A missing due date is told by this flag, so code should look at it before it uses
        // dueSeconds.
        EXPECT_FALSE(rows[1].hasDueDate);
        EXPECT_TRUE(rows[1].completed);
    }
}

// ---- voice memos ------------------------------------------------------------

TEST(CloudRecordings, FileNamesFromNamesAndFullPaths)
{
    // Four rows go in and two come back: the path that ends in a slash and the empty path leave no
    // file name to look for, so both are left out.
    MemoryDb db([](sqlite3 *h) {
        sample::CreateCloudRecordingTables(h);
        sample::InsertCloudRecording(h, {"20231012 101010.m4a", 718884610.4, 95.5, "Band practice"});
        sample::InsertCloudRecording(h, {"/var/mobile/Media/Recordings/20231101 083000.m4a", 720599400, 1800, ""});
        sample::InsertCloudRecording(h, {"/var/mobile/Media/Recordings/", 720599500, 3, ""});
        sample::InsertCloudRecording(h, {"", 720599600, 3, ""});
    });
    const auto rows = zvib::ReadCloudRecordings(db.get());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fileName, "20231012 101010.m4a");
    // The fraction of 718884610.4 is dropped, as is that of the 95.5 second length below.
    EXPECT_EQ(rows[0].appleSeconds, 718884610);
    EXPECT_EQ(rows[0].durationSeconds, 95);
    EXPECT_EQ(rows[0].label, "Band practice");
    // The file name is the part after the last slash, while devicePath keeps the path as stored.
    EXPECT_EQ(rows[1].fileName, "20231101 083000.m4a");
    EXPECT_EQ(rows[1].devicePath, "/var/mobile/Media/Recordings/20231101 083000.m4a");
}

// ---- Safari -----------------------------------------------------------------

TEST(SafariHistoryDb, LatestTitleLastVisitAndCount)
{
    // The items are inserted as a, b, c with last visits at 300.9, 200 and 400, so the expected
    // order c, a, b can only come from sorting by time.
    MemoryDb db([](sqlite3 *h) {
        sample::CreateSafariHistoryDbTables(h);
        sample::InsertHistoryItem(h, {"https://a.example/", {{100.5, std::string("Old")}, {300.9, std::string("New")}}});
        sample::InsertHistoryItem(h, {"https://b.example/", {{200, std::nullopt}}});
        sample::InsertHistoryItem(h, {"https://c.example/", {{150, std::string("Kept")}, {400, std::nullopt}}});
    });
    const auto rows = zvib::ReadSafariHistoryDb(db.get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].url, "https://c.example/");  // most recent first
    EXPECT_EQ(rows[0].title, "Kept");              // the latest title that exists
    EXPECT_EQ(rows[0].lastVisitSeconds, 400);
    EXPECT_EQ(rows[1].url, "https://a.example/");
    EXPECT_EQ(rows[1].title, "New");
    // Both visits are counted, although only the later one gives the title and the time.
    EXPECT_EQ(rows[1].visitCount, 2);
    EXPECT_EQ(rows[1].lastVisitSeconds, 300);
    EXPECT_EQ(rows[2].url, "https://b.example/");
    // The only visit had no title, which is reported by a flag, so the caller can tell it from a
    // page with an empty title.
    EXPECT_FALSE(rows[2].hasTitle);
}

TEST(SafariHistoryDb, RealDesktopHistory)
{
    REQUIRE_REALDATA(folder, "safari-desktop");
    zvib::DeviceDatabase db = zvib::DeviceDatabase::Open(folder + "History.db");
    ASSERT_TRUE(db);
    const auto rows = zvib::ReadSafariHistoryDb(db.get());
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[0].url, "https://www.google.com/?gws_rd=ssl");
    EXPECT_EQ(rows[0].title, "Google");
    EXPECT_EQ(rows[0].lastVisitSeconds, 531955606);
    int64_t visits = 0;
    for (const auto &r : rows) {
        visits += r.visitCount;
        EXPECT_TRUE(r.hasLastVisit) << r.url;
    }
    // 25 visits over 19 pages, so some pages were visited more than once and a reader that counts
    // one visit a page fails.
    EXPECT_EQ(visits, 25);
}

// ---- photos -----------------------------------------------------------------

TEST(PhotoAssets, CurrentTableAndTheOlderOneFirst)
{
    MemoryDb current([](sqlite3 *h) {
        sample::CreateAssetTables(h);
        sample::InsertAsset(h, "DCIM/100APPLE", "IMG_0001.HEIC");
        sample::InsertAsset(h, "PhotoData/Sync/100SYNCD", "IMG_0100.JPG");
        // One row without a folder and one without a file name; neither gives a full path.
        sample::Exec(h, "INSERT INTO ZASSET (ZDIRECTORY, ZFILENAME) VALUES (NULL, 'x.JPG'), ('DCIM', NULL);");
    });
    EXPECT_EQ(zvib::PhotoAssetTable(current.get()), "ZASSET");
    const auto rows = zvib::ReadPhotoAssets(current.get());
    // Two of the four rows remain, the ones with both parts.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].directory, "DCIM/100APPLE");
    EXPECT_EQ(rows[0].fileName, "IMG_0001.HEIC");

    MemoryDb older([](sqlite3 *h) {
        sample::CreatePhotosTables(h);
        sample::Exec(h, "INSERT INTO ZGENERICASSET (ZDIRECTORY, ZFILENAME) VALUES ('DCIM/100APPLE', 'IMG_0009.JPG');");
    });
    // The table name is chosen by looking at the database, so the same reader serves both shapes.
    EXPECT_EQ(zvib::PhotoAssetTable(older.get()), "ZGENERICASSET");
    EXPECT_EQ(zvib::ReadPhotoAssets(older.get()).size(), 1u);

    MemoryDb none([](sqlite3 *h) { sample::Exec(h, "CREATE TABLE t (x);"); });
    // An empty name means that neither table exists, and the reader then returns no rows.
    EXPECT_EQ(zvib::PhotoAssetTable(none.get()), "");
    EXPECT_TRUE(zvib::ReadPhotoAssets(none.get()).empty());
}

}  // namespace
