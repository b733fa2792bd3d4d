// What every kind shares: the category numbers, the results of an empty
// backup, lists that outlive the backup list, and bad input.
#include "DeviceContent.h"
#include "KindsTestSupport.h"

#include <thread>

using namespace kindtest;
using sample::Exec;

// Every test of this binary runs east of UTC; some switch to other zones.
static ::testing::Environment *const shanghai = ::testing::AddGlobalTestEnvironment(new ShanghaiTime);

// Numbers 0 to 10 are the categories, so -1 and 11 test the values just outside each end. The loop
// reuses one scan: the first Extract writes and lists the backup, and later calls reuse that
// entry.
TEST(ExtractKind, NumbersOutsideTheCategoriesGiveNull)
{
    SampleScan scan;
    for (int32_t kind : {-1, 11, 1000, INT32_MIN})
        EXPECT_EQ(scan.Extract(kind).get(), nullptr) << kind;
}

// An empty backup has two distinct results, an empty array or NULL, and which one a kind gives is
// part of what callers rely on. Count returns 0 for both, so the pointer has to be checked as
// well.
TEST(ExtractKind, AnEmptyBackupGivesEachKindsEmptyResult)
{
    SampleScan scan;
    const struct {
        int32_t kind;
        bool emptyArray;  // otherwise NULL
    } cases[] = {{KindCallHistory, false},        {KindContacts, true},   {KindMessages, true},
                 {KindMessageAttachments, false}, {KindNotes, true},      {KindSafari, true},
                 {KindCalendar, false},           {KindReminders, false}, {KindVoiceMemos, false},
                 {KindCameraRoll, false},         {KindPhotos, false}};
    for (const auto &c : cases) {
        Tree list = scan.Extract(c.kind);
        if (c.emptyArray) {
            // ASSERT leaves the whole test at the first NULL, so the node type below is never
            // asked of a null list, and the remaining kinds are then not checked.
            ASSERT_NE(list.get(), nullptr) << c.kind;
            EXPECT_EQ(plist_get_node_type(list.get()), PLIST_ARRAY);
            EXPECT_EQ(Count(list.get()), 0u);
        } else {
            EXPECT_EQ(list.get(), nullptr) << c.kind;
        }
    }
}

TEST(ExtractKind, ListsOutliveTheBackupList)
{
    // Held by pointer so that the scan can be destroyed halfway through the test while the
    // extracted trees live on.
    auto scan = std::make_unique<SampleScan>();
    // Content must be added before the first Extract, because that call writes the backup to disk
    // and later additions would not reach it.
    sample::AddDemoContent(scan->builder);
    std::vector<Tree> lists;
    for (int32_t kind = 0; kind <= 10; ++kind)
        lists.push_back(scan->Extract(kind));
    scan.reset();  // frees the backup list and removes the folder
    for (int32_t kind = 0; kind <= 10; ++kind) {
        ASSERT_NE(lists[kind].get(), nullptr) << kind;
        EXPECT_GT(Count(lists[kind].get()), 0u) << kind;
        // The item is borrowed from its list's tree, so reading it after the reset shows that the
        // tree owns its nodes and does not point into the freed backup list.
        plist_t first = At(lists[kind].get(), 0);
        EXPECT_EQ(plist_get_node_type(first), PLIST_DICT);
    }
}

// The demo backup has believable content in every category, with either
// manifest (newer ones keep stored files in two-character sub-folders).
class DemoBackup : public ::testing::TestWithParam<sample::BackupBuilder::ManifestFormat> {};

INSTANTIATE_TEST_SUITE_P(ExtractKind, DemoBackup,
                         ::testing::Values(sample::BackupBuilder::ManifestFormat::Mbdb,
                                           sample::BackupBuilder::ManifestFormat::Db));

TEST_P(DemoBackup, FillsEveryCategory)
{
    SampleScan scan;
    // The format has to be set before the first Extract, which writes the manifest.
    scan.builder.format = GetParam();
    sample::AddDemoContent(scan.builder);
    // Indexed by kind number, one count for each of 0 to 10. A change to the demo content or a new
    // category needs a matching change here.
    const uint32_t expected[] = {24, 13, 7, 5, 8, 16, 6, 5, 4, 14, 6};
    for (int32_t kind = 0; kind <= 10; ++kind)
        EXPECT_EQ(Count(scan.Extract(kind).get()), expected[kind]) << kind;
    // The newest message is only in the database's log.
    Tree chats = scan.Extract(KindMessages);
    // Messages within a chat run from oldest to newest, so the newest is at Count - 1. Finding it
    // there shows that the log is read along with the database.
    plist_t first = plist_dict_get_item(At(chats.get(), 0), ZV_KEY_CHAT_MESSAGES);
    EXPECT_EQ(Str(At(first, Count(first) - 1), ZV_KEY_MESSAGE_TEXT), "Found a great bakery, sending pics");
    EXPECT_EQ(Str(At(chats.get(), 0), ZV_KEY_CHAT_ANOTHER), "Emma Hartley");
    // The named group keeps the owner's message and names its senders.
    plist_t group = At(chats.get(), 6);
    EXPECT_EQ(Str(group, ZV_KEY_CHAT_ANOTHER), "Saturday market");
    // The group mark is the text "YES", not a boolean node, so Flag would return false for it.
    EXPECT_EQ(Str(group, ZV_KEY_CHAT_GROUP), "YES");
    plist_t said = plist_dict_get_item(group, ZV_KEY_CHAT_MESSAGES);
    // The checks below index up to message 3, so a wrong count ends the test here.
    ASSERT_EQ(Count(said), 4u);
    EXPECT_EQ(Str(At(said, 0), ZV_KEY_MESSAGE_SENDER_NAME), "Emma Hartley");
    // The owner's message has a sender that is present but empty. Str returns nullopt for a
    // missing key, which would not equal "".
    EXPECT_EQ(Str(At(said, 1), ZV_KEY_MESSAGE_SENDER), "");
    EXPECT_EQ(UInt(At(said, 1), ZV_KEY_MESSAGE_TYPE), 1u);
    EXPECT_EQ(Count(plist_dict_get_item(At(said, 3), ZV_KEY_MESSAGE_ATTACHMENTS)), 1u);
    Tree attachments = scan.Extract(KindMessageAttachments);
    EXPECT_EQ(Str(At(attachments.get(), 0), ZV_KEY_ATTACHMENT_FILE_NAME), "formwork.jpg");
    // A repeated file name is told apart by a number placed before the extension, so the second
    // "formwork.jpg" becomes "formwork (2).jpg".
    EXPECT_EQ(Str(At(attachments.get(), 1), ZV_KEY_ATTACHMENT_FILE_NAME), "formwork (2).jpg");
    EXPECT_EQ(Str(At(attachments.get(), 4), ZV_KEY_ATTACHMENT_FILE_NAME), "market.jpg");
    EXPECT_EQ(UInt(At(attachments.get(), 4), ZV_KEY_ATTACHMENT_CHAT_ID), 7u);
}

// Each kind in its own thread, every kind twice at once, gives what one
// thread gets: the kinds sharing one reader (calendar and reminders, camera
// roll and photos) and the contact names of calls and messages included.
TEST_P(DemoBackup, KindsExtractedOnSeparateThreadsGiveTheSameLists)
{
    // Stored-file paths differ only by the private root of each backup, and
    // items without a time of their own (bookmarks, open reminders) carry
    // the local time they were read at.
    const time_t began = std::time(nullptr);
    // The lambda below captures this by reference and it is filled after the threads finish, so
    // xml must not be called before then.
    std::vector<std::string> readTimes;
    // Turns a list into comparable text. A null tree becomes "(null)", which no real list
    // produces, so a kind lost on one side shows up as a difference.
    auto xml = [&](const Tree &tree, const std::string &root) {
        if (!tree)
            return std::string("(null)");
        char *text = nullptr;
        uint32_t length = 0;
        plist_to_xml(tree.get(), &text, &length);
        std::string out(text ? text : "", length);
        std::free(text);
        // Each pass replaces one occurrence and searches again from the start. This ends because
        // "ROOT/" does not itself contain the folder path being searched for.
        for (size_t at; (at = out.find(root)) != std::string::npos;)
            out.replace(at, root.size(), "ROOT/");
        for (const std::string &when : readTimes)
            for (size_t at; (at = out.find(when)) != std::string::npos;)
                out.replace(at, when.size(), "(read time)");
        return out;
    };
    SampleScan one;
    one.builder.format = GetParam();
    sample::AddDemoContent(one.builder);
    std::vector<Tree> expectedTrees;
    for (int32_t kind = 0; kind <= 10; ++kind)
        expectedTrees.push_back(one.Extract(kind));

    SampleScan many;
    many.builder.format = GetParam();
    sample::AddDemoContent(many.builder);
    // Entry writes and lists the backup on first use without any lock, so it must run once here.
    // After that the threads merely read the stored entry.
    ASSERT_NE(many.Entry(), nullptr);
    // Sized in advance so that each thread assigns its own slot and the vector never reallocates
    // while threads are running.
    std::vector<Tree> trees(22);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. Slots i and i + 11 hold
    // the same kind: 3 and 14 are both kind 3.
    for (int32_t i = 0; i < 22; ++i)
        threads.emplace_back([&, i] { trees[i] = many.Extract(i % 11); });
    // All threads must be joined before the trees are read or the end of the read period is taken.
    for (std::thread &t : threads)
        t.join();
    // Lists every second from before the first scan to now, since the two scans may read the same
    // item at different times. A run from 10:00:05 to 10:00:07 gives three texts, each of which
    // xml masks.
    for (time_t t = began; t <= std::time(nullptr); ++t) {
        struct tm local {};
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        readTimes.push_back(text);
    }
    std::vector<std::string> expected;
    for (const Tree &tree : expectedTrees)
        expected.push_back(xml(tree, one.root.path()));
    // Each side is masked with its own root, as the two backups lie in different folders.
    for (int32_t i = 0; i < 22; ++i)
        EXPECT_EQ(xml(trees[i], many.root.path()), expected[i % 11]) << "kind " << i % 11;
}

TEST(BadInput, ADatabaseThatIsNotSqliteGivesNoItems)
{
    SampleScan scan;
    // Longer than SQLite's 100-byte header but without its signature. SQLite usually opens such a
    // file without complaint and reports the error at the first read, so failures after opening
    // are covered too.
    const std::string junk = "This is not a database file, just some text that is long enough. " + std::string(4000, 'z');
    for (const sample::DevicePath *where : {&sample::kCallHistoryDb, &sample::kAddressBookDb, &sample::kSmsDb,
                                            &sample::kNotesDb, &sample::kSafariBookmarks, &sample::kRecordingsDb,
                                            &sample::kCalendarDb, &sample::kPhotosDb, &sample::kSafariHistory})
        scan.builder.AddFile(where->domain, where->path, junk);
    for (int32_t kind = 0; kind <= 10; ++kind) {
        Tree list = scan.Extract(kind);
        // Count treats NULL as 0, so a kind may answer with either NULL or an empty array here.
        EXPECT_EQ(Count(list.get()), 0u) << kind;
    }
}

TEST(BadInput, NullsEverywhereGiveEmptyTextsAndTheReferenceDate)
{
    SampleScan scan;
    scan.Database(sample::kCallHistoryDb, [](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        Exec(db, "INSERT INTO call (ROWID) VALUES (1)");
    });
    scan.Database(sample::kAddressBookDb, [](sqlite3 *db) {
        sample::CreateAddressBookTables(db);
        Exec(db, "INSERT INTO ABPerson (ROWID) VALUES (1); INSERT INTO ABMultiValue (UID, record_id) VALUES (1, 1)");
    });
    scan.Database(sample::kCalendarDb, [](sqlite3 *db) {
        sample::CreateCalendarTables(db);
        Exec(db, "INSERT INTO CalendarItem (ROWID, start_date, end_date) VALUES (1, 0, 0)");
    });
    Tree calls = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(calls.get()), 1u);
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_ADDRESS), "");
    // Call dates count seconds from 1970 in UTC. A null date reads as 0, which is 08:00 in
    // Shanghai.
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_DATE), "1970-01-01 08:00:00");
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_DURATION), "00:00:00");
    Tree persons = scan.Extract(KindContacts);
    ASSERT_EQ(Count(persons.get()), 1u);
    // A value with nothing in it is not listed.
    EXPECT_EQ(plist_dict_get_size(plist_dict_get_item(At(persons.get(), 0), ZV_KEY_CONTACT_PROPERTIES)), 0u);
    Tree events = scan.Extract(KindCalendar);
    ASSERT_EQ(Count(events.get()), 1u);
    EXPECT_EQ(Str(At(events.get(), 0), ZV_KEY_CALENDAR_TITLE), "");
    // Calendar dates count from 2001 instead, so the stored 0 gives 08:00 on the first day of that
    // year.
    EXPECT_EQ(Str(At(events.get(), 0), ZV_KEY_CALENDAR_START_DATE), "2001-01-01 08:00:00");
}

// Texts with invalid UTF-8 bytes (as broken imports leave them) reach the
// program repaired, so that every string of a list is valid UTF-8.
TEST(BadInput, InvalidUtf8IsRepaired)
{
    SampleScan scan;
    scan.Database(sample::kNotesDb, [](sqlite3 *db) {
        sample::CreateNotesTables(db);
        // CAST of a blob to TEXT keeps the bytes unchanged, which lets invalid UTF-8 into a text
        // column.
        Exec(db,
             "INSERT INTO ZNOTEBODY (Z_PK, ZCONTENT) VALUES (1, CAST(x'41FF42' AS TEXT));"
             "INSERT INTO ZNOTE (Z_PK, ZBODY, ZTITLE) VALUES (1, 1, CAST(x'E4BA' AS TEXT))");
    });
    scan.Database(sample::kAddressBookDb, [](sqlite3 *db) {
        sample::CreateAddressBookTables(db);
        Exec(db,
             "INSERT INTO ABPerson (ROWID, First) VALUES (1, CAST(x'C0AF' AS TEXT));"
             "INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, CAST(x'80' AS TEXT));"
             "INSERT INTO ABMultiValue (UID, record_id, label, value) VALUES (1, 1, 1, 'v')");
    });
    Tree notes = scan.Extract(KindNotes);
    ASSERT_EQ(Count(notes.get()), 1u);
    // The bad byte FF becomes U+FFFD (EF BF BD) and its neighbours stay. The literal is split
    // because B is a hex digit and would otherwise be taken into the \xBF escape.
    EXPECT_EQ(Str(At(notes.get(), 0), ZV_KEY_NOTE_BODY),
              "A\xEF\xBF\xBD"
              "B");
    // E4 BA is the start of a three-byte character cut short, and the whole fragment gives one
    // U+FFFD.
    EXPECT_EQ(Str(At(notes.get(), 0), ZV_KEY_NOTE_TITLE), "\xEF\xBF\xBD");
    Tree persons = scan.Extract(KindContacts);
    ASSERT_EQ(Count(persons.get()), 1u);
    // Neither C0 nor AF can begin a character, so each gets its own U+FFFD, unlike the cut-off
    // sequence in the note title.
    EXPECT_EQ(Str(At(persons.get(), 0), ZV_KEY_CONTACT_NAME), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Labels are repaired too, and the repaired label serves as the dictionary key.
    EXPECT_EQ(Str(plist_dict_get_item(At(persons.get(), 0), ZV_KEY_CONTACT_PROPERTIES), "\xEF\xBF\xBD"), "v");
}

TEST(BadInput, HugeAndNegativeNumbersNeverWrap)
{
    SampleScan scan;
    scan.Database(sample::kCallHistoryDb, [](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        Exec(db,
             "INSERT INTO call (address, date, duration, flags) VALUES"
             " ('a', 9223372036854775807, 9223372036854775807, 9223372036854775807),"
             " ('b', -99999999999, -1, -4)");
    });
    scan.Database(sample::kNotesDb, [](sqlite3 *db) {
        sample::CreateNotesTables(db);
        Exec(db,
             "INSERT INTO ZNOTEBODY (Z_PK, ZCONTENT) VALUES (1, 'x');"
             "INSERT INTO ZNOTE (Z_PK, ZBODY, ZCREATIONDATE, ZMODIFICATIONDATE) VALUES"
             " (1, 1, 1e300, '-99999999999999999999')");
    });
    Tree calls = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(calls.get()), 2u);
    // The date is held at the largest signed 32-bit value, 2147483647, which is 03:14:07 UTC and
    // 11:14:07 in Shanghai.
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_DATE), "2038-01-19 11:14:07");
    // 1193046 * 3600 + 28 * 60 + 15 = 4294967295, the largest unsigned 32-bit number.
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_DURATION), "1193046:28:15");  // the largest count shown
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_TYPE), "Outgoing");           // odd flags
    // The lower end is held at -2147483648, which is 20:45:52 UTC on the 13th and so the next
    // morning in Shanghai.
    EXPECT_EQ(Str(At(calls.get(), 1), ZV_KEY_CALL_DATE), "1901-12-14 04:45:52");
    EXPECT_EQ(Str(At(calls.get(), 1), ZV_KEY_CALL_DURATION), "00:00:00");  // a negative length is none
    EXPECT_EQ(Str(At(calls.get(), 1), ZV_KEY_CALL_TYPE), "Missed");        // even flags, no length
    Tree notes = scan.Extract(KindNotes);
    ASSERT_EQ(Count(notes.get()), 1u);
    EXPECT_EQ(Str(At(notes.get(), 0), ZV_KEY_NOTE_CREATE_DATE), "2001-01-01 08:00:01");  // 1e300 reads as 1
    // The text lies below the 64-bit range and ends at the reference date itself, not at a wrapped
    // one.
    EXPECT_EQ(Str(At(notes.get(), 0), ZV_KEY_NOTE_MODIFY_DATE), "2001-01-01 08:00:00");
}

// Folder names with URI-special and non-ASCII characters stay part of the path.
TEST(BadInput, FolderNamesWithUriCharactersAreRead)
{
    // In an SQLite URI, % starts an escape, ? the parameters and # the fragment, so an unescaped
    // path would be cut or altered. The last two bytes are é in UTF-8.
    SampleScan scan("dev 100%?x=1#frag caf\xC3\xA9");
    scan.Database(sample::kNotesDb, [](sqlite3 *db) {
        sample::CreateNotesTables(db);
        Exec(db, "INSERT INTO ZNOTEBODY (Z_PK, ZCONTENT) VALUES (1, 'x'); INSERT INTO ZNOTE (Z_PK, ZBODY) VALUES (1, 1)");
    });
    EXPECT_EQ(Count(scan.Extract(KindNotes).get()), 1u);
}
