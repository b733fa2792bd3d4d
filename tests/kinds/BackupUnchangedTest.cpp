// Databases in write-ahead-log mode: the rows still in their logs are listed,
// and a whole scan leaves every file of the backup exactly as it was.
#include "KindsTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace kindtest;
using sample::Exec;

namespace {

// Returns at the first match. Str gives an optional, so an entry without the key compares unequal
// to the text and is passed over instead of matching. It suits lists that may hold more than the
// row under test, where a fixed index would be fragile.
bool HasText(plist_t list, const char *key, const std::string &text)
{
    for (uint32_t i = 0; i < Count(list); ++i)
        if (Str(At(list, i), key) == text)
            return true;
    return false;
}

}  // namespace

TEST(WriteAheadLog, RowsInTheLogsAreListedAndTheBackupIsUntouched)
{
    // Locals are destroyed in reverse order, so the scratch folder, declared first, outlives both
    // the scan and the TMPDIR setting that points into it.
    TempRoot scratch("tmp");
    SampleScan scan;
    ScopedEnv tmp("TMPDIR", scratch.path().c_str());  // the library's private copies go here
    auto &b = scan.builder;
    // AddWalDatabase takes two fillers: what the first writes ends up in the main file, what the
    // second writes stays in the log. The tables must come from the first, since the second only
    // inserts. In this test each log carries at least one row that the lists can only show if the
    // log was read.
    ASSERT_TRUE(sample::AddWalDatabase(
        b, sample::kAddressBookDb.domain, sample::kAddressBookDb.path,
        [](sqlite3 *db) {
            sample::CreateAddressBookTables(db);
            Exec(db, "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Settled', 'Person')");
        },
        [](sqlite3 *db) {
            // Person 2 and the phone number (property 3) exist only in the log. The call and the
            // message below use +16505550101, which ends in the digits of 650-555-0101, so their
            // names also depend on this log being read.
            Exec(db,
                 "INSERT INTO ABPerson (ROWID, First, Last) VALUES (2, 'Logged', 'Person');"
                 "INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES (1, 2, 3, '650-555-0101')");
        }));
    ASSERT_TRUE(sample::AddWalDatabase(
        b, sample::kCallHistoryDb.domain, sample::kCallHistoryDb.path, sample::CreateCallHistoryTables,
        [](sqlite3 *db) { Exec(db, "INSERT INTO call (address, date, flags) VALUES ('+16505550101', 0, 4)"); }));
    ASSERT_TRUE(
        sample::AddWalDatabase(b, sample::kSmsDb.domain, sample::kSmsDb.path, sample::CreateSmsTables, [](sqlite3 *db) {
            // The rows hang together by id: the message names handle 1, and the join row ties chat
            // 1 to that same handle. The handle's number is what leads to the contact's name.
            Exec(db,
                 "INSERT INTO handle (ROWID, id, service) VALUES (1, '+16505550101', 'SMS');"
                 "INSERT INTO chat (ROWID, guid) VALUES (1, 'c');"
                 "INSERT INTO chat_handle_join VALUES (1, 1);"
                 "INSERT INTO message (guid, text, handle_id, date) VALUES ('m', 'from the log', 1, 1);"
                 "INSERT INTO attachment (guid, filename, mime_type) VALUES ('a', '~/Library/SMS/Attachments/a.jpg', 'image/jpeg')");
        }));
    // This is the file the attachment row names: its filename with the leading "~/" taken off.
    b.AddFile("MediaDomain", "Library/SMS/Attachments/a.jpg", "jpeg bytes");
    ASSERT_TRUE(sample::AddWalDatabase(
        b, sample::kNotesDb.domain, sample::kNotesDb.path, sample::CreateNotesTables, [](sqlite3 *db) {
            Exec(db,
                 "INSERT INTO ZNOTEBODY (Z_PK, ZCONTENT) VALUES (1, 'b'); INSERT INTO ZNOTE (Z_PK, ZBODY, ZTITLE) VALUES (1, 1, 'logged note')");
        }));
    ASSERT_TRUE(sample::AddWalDatabase(
        b, sample::kSafariBookmarks.domain, sample::kSafariBookmarks.path, sample::CreateBookmarksTables, [](sqlite3 *db) {
            Exec(db,
                 "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES (1, 0, 'logged', 'https://l/', 9)");
        }));
    ASSERT_TRUE(sample::AddWalDatabase(
        b, sample::kRecordingsDb.domain, sample::kRecordingsDb.path, sample::CreateRecordingsTables, [](sqlite3 *db) {
            Exec(db, "INSERT INTO ZRECORDING (Z_PK, ZDATE, ZPATH) VALUES (1, 0, '/var/mobile/Media/Recordings/l.m4a')");
        }));
    ASSERT_TRUE(sample::AddWalDatabase(
        b, sample::kCalendarDb.domain, sample::kCalendarDb.path, sample::CreateCalendarTables, [](sqlite3 *db) {
            // The calendar's title, "Reminders", is what puts this item in the reminders list
            // rather than among the events.
            Exec(db,
                 "INSERT INTO Calendar (ROWID, title) VALUES (1, 'Reminders');"
                 "INSERT INTO CalendarItem (summary, start_date, end_date, calendar_id) VALUES ('logged task', 0, 0, 1)");
        }));
    // The photo row gives the folder and name below "Media/", so DCIM/100APPLE plus IMG_0001.JPG
    // leads to this file.
    b.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "jpeg");
    ASSERT_TRUE(sample::AddWalDatabase(
        b, sample::kPhotosDb.domain, sample::kPhotosDb.path, sample::CreatePhotosTables, [](sqlite3 *db) {
            Exec(db,
                 "INSERT INTO ZGENERICASSET (Z_PK, ZDIRECTORY, ZFILENAME) VALUES (1, 'DCIM/100APPLE', 'IMG_0001.JPG')");
        }));
    // The backup is complete here: nothing is added to the builder after this call, and the steps
    // below work on the stored files.
    ASSERT_NE(scan.Entry(), nullptr);

    // The stored main files alone hold none of the logged rows.
    {
        // With immutable=1 SQLite takes the file as unchanging: it ignores a log beside it, takes
        // no locks and creates no "-shm". That shows what the main file holds by itself and leaves
        // the folder as it was before the first snapshot.
        sqlite3 *raw = nullptr;
        const std::string uri = "file:" + scan.StoredPath(sample::kAddressBookDb.domain, sample::kAddressBookDb.path) +
            "?immutable=1";
        // SQLITE_OPEN_URI is needed for the "file:" prefix and the query part to be understood;
        // without it the whole string could be taken as a plain file name.
        ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "select count(*) from ABPerson", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // One row is "Settled". A count of 2 would mean "Logged" had already been folded into the
        // main file, and the checks below would prove nothing about logs.
        EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
        // The statement must be finalized first: sqlite3_close refuses with SQLITE_BUSY while one
        // is still open.
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    }

    const auto before = Snapshot(scan.root.path());
    // Each number from 0 to 10 appears once, so a whole scan lies between the two snapshots. A
    // kind left out here would make lists[kind] below create an empty Tree instead of failing at
    // the lookup.
    const int32_t order[] = {0, 4, 5, 6, 7, 1, 2, 3, 8, 9, 10};
    std::map<int32_t, Tree> lists;
    for (int32_t kind : order)
        lists[kind] = scan.Extract(kind);
    const auto after = Snapshot(scan.root.path());

    EXPECT_TRUE(HasText(lists[KindContacts].get(), ZV_KEY_CONTACT_NAME, "Logged Person"));
    EXPECT_TRUE(HasText(lists[KindContacts].get(), ZV_KEY_CONTACT_NAME, "Settled Person"));
    ASSERT_EQ(Count(lists[KindCallHistory].get()), 1u);
    // The call row was stored without a name, so this one can only come from the address book, and
    // there only from its log.
    EXPECT_EQ(Str(At(lists[KindCallHistory].get(), 0), ZV_KEY_CALL_NAME), "Logged Person");
    ASSERT_EQ(Count(lists[KindMessages].get()), 1u);
    EXPECT_EQ(Str(At(lists[KindMessages].get(), 0), ZV_KEY_CHAT_ANOTHER), "Logged Person");
    EXPECT_EQ(Count(lists[KindMessageAttachments].get()), 1u);
    EXPECT_TRUE(HasText(lists[KindNotes].get(), ZV_KEY_NOTE_TITLE, "logged note"));
    EXPECT_TRUE(HasText(lists[KindSafari].get(), ZV_KEY_SAFARI_TITLE, "logged"));
    EXPECT_EQ(Count(lists[KindVoiceMemos].get()), 1u);
    EXPECT_TRUE(HasText(lists[KindReminders].get(), ZV_KEY_CALENDAR_TITLE, "logged task"));
    EXPECT_EQ(Count(lists[KindCameraRoll].get()), 1u);

    // Names, sizes, bytes and modification times of every file are unchanged,
    // and no file was added beside the stored databases.
    EXPECT_EQ(before.size(), after.size());
    // Equal counts and every old name found again mean the same set of files. An added file fails
    // the count, a removed one fails the lookup, and a changed one fails the comparison of its
    // record.
    for (const auto &entry : before) {
        auto it = after.find(entry.first);
        ASSERT_NE(it, after.end()) << entry.first;
        EXPECT_TRUE(entry.second == it->second) << entry.first;
    }
    // The private copies are gone with the list.
    scan.FreeList();
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// A database in log mode whose log record is empty (everything checkpointed)
// is read from its main file as it is.
TEST(WriteAheadLog, AnEmptyLogRecordReadsTheMainFile)
{
    SampleScan scan;
    ASSERT_TRUE(sample::AddWalDatabase(
        scan.builder, sample::kNotesDb.domain, sample::kNotesDb.path,
        [](sqlite3 *db) {
            sample::CreateNotesTables(db);
            Exec(db,
                 "INSERT INTO ZNOTEBODY (Z_PK, ZCONTENT) VALUES (1, 'x'); INSERT INTO ZNOTE (Z_PK, ZBODY) VALUES (1, 1)");
        },
        [](sqlite3 *) {}));
    ASSERT_NE(scan.Entry(), nullptr);
    // The second filler wrote nothing, so the log file exists but has no bytes. This overload of
    // file_size throws if the file is missing, so the test cannot pass by having no log at all.
    ASSERT_EQ(std::filesystem::file_size(
                  scan.StoredPath(sample::kNotesDb.domain, std::string(sample::kNotesDb.path) + "-wal")),
              0u);
    EXPECT_EQ(Count(scan.Extract(KindNotes).get()), 1u);
}

// Databases left in log mode whose logs the backup did not keep: read in
// place, they must be opened so that SQLite adds no "-wal"/"-shm" beside them
// and changes no byte of the backup.
TEST(WriteAheadLog, LogModeDatabasesWithoutLogRecordsAreReadInPlaceAndLeftAlone)
{
    // For each case, create runs first and rows second, in one database. create is a plain
    // function pointer, so a lambda that captures something would not fit here.
    struct Case {
        const sample::DevicePath &where;
        void (*create)(sqlite3 *);
        const char *rows;
        int32_t kind;
    };
    // Every case yields exactly one entry of its kind, which lets one loop expect a count of 1
    // throughout. A new case has to keep to that, including any file its row needs, as the photo
    // row does.
    const Case cases[] = {
        {sample::kAddressBookDb, sample::CreateAddressBookTables,
         "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Settled', 'Person')", KindContacts},
        {sample::kCallHistoryDb, sample::CreateCallHistoryTables,
         "INSERT INTO call (address, date, flags) VALUES ('+16505550101', 0, 4)", KindCallHistory},
        {sample::kSmsDb, sample::CreateSmsTables,
         "INSERT INTO handle (ROWID, id, service) VALUES (1, '+16505550101', 'SMS');"
         "INSERT INTO chat (ROWID, guid) VALUES (1, 'c'); INSERT INTO chat_handle_join VALUES (1, 1);"
         "INSERT INTO message (guid, text, handle_id, date) VALUES ('m', 'hello', 1, 1)",
         KindMessages},
        {sample::kNotesDb, sample::CreateNotesTables,
         "INSERT INTO ZNOTEBODY (Z_PK, ZCONTENT) VALUES (1, 'b'); INSERT INTO ZNOTE (Z_PK, ZBODY, ZTITLE) VALUES (1, 1, 'n')",
         KindNotes},
        {sample::kSafariBookmarks, sample::CreateBookmarksTables,
         "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES (1, 0, 'b', 'https://b/', 9)", KindSafari},
        {sample::kRecordingsDb, sample::CreateRecordingsTables,
         "INSERT INTO ZRECORDING (Z_PK, ZDATE, ZPATH) VALUES (1, 0, '/var/mobile/Media/Recordings/r.m4a')",
         KindVoiceMemos},
        {sample::kCalendarDb, sample::CreateCalendarTables,
         "INSERT INTO Calendar (ROWID, title) VALUES (1, 'Reminders');"
         "INSERT INTO CalendarItem (summary, start_date, end_date, calendar_id) VALUES ('task', 0, 0, 1)",
         KindReminders},
        {sample::kPhotosDb, sample::CreatePhotosTables,
         "INSERT INTO ZGENERICASSET (Z_PK, ZDIRECTORY, ZFILENAME) VALUES (1, 'DCIM/100APPLE', 'IMG_0001.JPG')",
         KindCameraRoll},
    };
    SampleScan scan;
    for (const Case &c : cases)
        scan.Database(c.where, [&c](sqlite3 *db) {
            c.create(db);
            Exec(db, c.rows);
            // Closing folds the log in and removes it; the header keeps the mode.
            Exec(db, "PRAGMA journal_mode=WAL");
        });
    scan.builder.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "jpeg");
    ASSERT_NE(scan.Entry(), nullptr);
    for (const Case &c : cases) {
        const std::string stored = scan.StoredPath(c.where.domain, c.where.path);
        std::ifstream in(stored, std::ios::binary);
        char header[20] = {};
        ASSERT_TRUE(in.read(header, sizeof header)) << c.where.path;
        // Byte 18 of an SQLite header is the write version: 1 for a rollback journal, 2 for a
        // write-ahead log. Twenty bytes are enough to reach it. Without this check the test could
        // pass on databases that never were in log mode.
        ASSERT_EQ(header[18], 2) << c.where.path << " is not in log mode";
        ASSERT_FALSE(std::filesystem::exists(stored + "-wal")) << c.where.path;
    }

    const auto before = Snapshot(scan.root.path());
    for (const Case &c : cases)
        EXPECT_EQ(Count(scan.Extract(c.kind).get()), 1u) << "kind " << c.kind;
    const auto after = Snapshot(scan.root.path());

    // This loop runs before the count so that a failure names the added file. The last four
    // characters are compared, so "x-shm" gives "-shm"; a name of four characters or fewer is
    // compared whole.
    for (const auto &entry : after) {
        const std::string &name = entry.first;
        const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
        EXPECT_TRUE(tail != "-wal" && tail != "-shm") << "added beside a stored database: " << name;
    }
    EXPECT_EQ(before.size(), after.size());
    for (const auto &entry : before) {
        auto it = after.find(entry.first);
        ASSERT_NE(it, after.end()) << entry.first;
        EXPECT_TRUE(entry.second == it->second) << entry.first;
    }
}
