// The statements against files real devices (and desktop apps of the same
// family) wrote: each file is put into a sample backup as the device's file.
#include "KindsTestSupport.h"

#include <iterator>

using namespace kindtest;

namespace {

// Folder of the device files, given as a string by a macro. ReadReal and REQUIRE_REAL add the
// slash themselves.
const std::string kRealData = RESTAVIO_REALDATA_DIR;

std::string ReadReal(const std::string &relative)
{
    return testsupport::ReadBytes(kRealData + "/" + relative);
}

// A macro and not a function because GTEST_SKIP returns from the function it stands in, which has
// to be the test body itself. Only the one file named is looked for; other files the test reads
// are expected beside it. The do/while makes the whole a single statement that takes a semicolon.
#define REQUIRE_REAL(relative)                                                                                         \
    do {                                                                                                               \
        if (!std::filesystem::exists(kRealData + "/" + (relative)))                                                    \
            GTEST_SKIP() << "real device files not found: " << kRealData << "/" << (relative);                         \
    } while (0)

}  // namespace

TEST(RealData, AddressBookOfAnIos15DeviceWithItsLog)
{
    REQUIRE_REAL("addressbook-ios15/AddressBook.sqlitedb");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kAddressBookDb.path, ReadReal("addressbook-ios15/AddressBook.sqlitedb"));
    // SQLite looks for its write-ahead log beside the database under the same name with "-wal"
    // added. Rows that were not yet moved into the main file are only in the log, so the two must
    // be stored as a pair with these names.
    scan.builder.AddFile("HomeDomain", std::string(sample::kAddressBookDb.path) + "-wal",
                         ReadReal("addressbook-ios15/AddressBook.sqlitedb-wal"));
    Tree list = scan.Extract(KindContacts);
    ASSERT_EQ(Count(list.get()), 9u);
    plist_t first = At(list.get(), 0);
    EXPECT_EQ(UInt(first, ZV_KEY_CONTACT_ID), 1u);
    EXPECT_EQ(Str(first, ZV_KEY_CONTACT_NAME), "This Is DFIR Two");
    // Here the label is the key and the value a text. Labels, not kinds, tell the entries apart,
    // so a phone number and an e-mail address stand side by side.
    plist_t values = plist_dict_get_item(first, ZV_KEY_CONTACT_PROPERTIES);
    EXPECT_EQ(Str(values, "Mobile"), "(919) 888-7386");
    EXPECT_EQ(Str(values, "Home"), "thisisdfirtwo@gmail.com");
    plist_t apple = At(list.get(), 1);
    EXPECT_EQ(Str(apple, ZV_KEY_CONTACT_NAME), "");
    EXPECT_EQ(Str(apple, ZV_KEY_CONTACT_ORGANIZATION), "Apple Inc.");
    EXPECT_EQ(Str(plist_dict_get_item(apple, ZV_KEY_CONTACT_PROPERTIES), "HomePage"), "http://www.apple.com");
    EXPECT_EQ(Str(At(list.get(), 6), ZV_KEY_CONTACT_NAME), "Josh Hickman");
    EXPECT_EQ(Str(plist_dict_get_item(At(list.get(), 6), ZV_KEY_CONTACT_PROPERTIES), "TextNow"), "(919) 391-2507");
    EXPECT_EQ(Str(At(list.get(), 7), ZV_KEY_CONTACT_NAME), "Thom De'Fer");
    // An unlabelled e-mail beside two labelled numbers is kept too.
    EXPECT_EQ(Keys(plist_dict_get_item(At(list.get(), 6), ZV_KEY_CONTACT_PROPERTIES)),
              (std::vector<std::string>{"Mobile", "TextNow", ""}));

    // Every value with its property number; the address is one value with
    // its parts, a lettered phone number still a phone number.
    EXPECT_EQ(ContactValues(first),
              (std::vector<std::string>{"3|Mobile|(919) 888-7386", "4|Home|thisisdfirtwo@gmail.com"}));
    // Each text is property number, label and value, then the parts. In this data 3 is a phone
    // number, 4 an e-mail address, 5 a postal address and 22 a web page. The postal address has no
    // value of its own, only parts, hence the two bars after "Work".
    EXPECT_EQ(ContactValues(apple),
              (std::vector<std::string>{"3|Main|1-800-MY-APPLE",
                                        "5|Work||Street=One Apple Park Way|ZIP=95014|City=Cupertino|CountryCode=us|"
                                        "State=CA|Country=United States",
                                        "22|HomePage|http://www.apple.com"}));
    // The last value has no label, which leaves nothing between the bars; in the dictionary above
    // the same value has the key "".
    EXPECT_EQ(ContactValues(At(list.get(), 6)),
              (std::vector<std::string>{"3|Mobile|(919) 579-0479", "3|TextNow|(919) 391-2507",
                                        "4||joshuahickman957@gmail.com"}));
}

// Numbers the phone records in international form name the persons saved
// in national form; digits inside an e-mail address name nobody.
TEST(RealData, CallsAreNamedFromAnIos15AddressBook)
{
    REQUIRE_REAL("addressbook-ios15/AddressBook.sqlitedb");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kAddressBookDb.path, ReadReal("addressbook-ios15/AddressBook.sqlitedb"));
    scan.builder.AddFile("HomeDomain", std::string(sample::kAddressBookDb.path) + "-wal",
                         ReadReal("addressbook-ios15/AddressBook.sqlitedb-wal"));
    // The expected names stand beside the numbers in the order the calls are inserted. The last
    // case guards against comparing digits loosely: its number shares its last three digits with
    // an e-mail address in the book and must stay unnamed.
    const struct {
        const char *address;
        const char *name;
    } cases[] = {
        {"+19198887386", "This Is DFIR Two"},  // saved twice: the first person in reading order
        {"+19193912507", "Josh Hickman"},      // his second ("TextNow") number
        {"+19192084530", "Liz"},               // saved with country code and brackets
        {"+15555550957", ""},                  // "joshuahickman957@gmail.com" ends in 957
    };
    scan.Database(sample::kCallHistoryDb, [&](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        for (const auto &c : cases)
            sample::Exec(db,
                         "INSERT INTO call (address, date, duration, flags) VALUES (" + sample::Quote(c.address) +
                             ", 0, 1, 4)");
    });
    Tree calls = scan.Extract(KindCallHistory);
    // A fatal check, because the loop pairs call i with case i and needs one for each. It also
    // relies on the calls coming back in the order of insertion, as all have the same date.
    ASSERT_EQ(Count(calls.get()), std::size(cases));
    for (uint32_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Str(At(calls.get(), i), ZV_KEY_CALL_NAME), cases[i].name) << cases[i].address;
}

TEST(RealData, AddressBookWhoseRowsAreAllInTheLog)
{
    REQUIRE_REAL("addressbook-ios16-wal-only/AddressBook.sqlitedb");
    SampleScan scan;
    // Here the log holds the rows, so the checks below fail as soon as it is not stored or not
    // read together with the main file.
    scan.builder.AddFile("HomeDomain", sample::kAddressBookDb.path,
                         ReadReal("addressbook-ios16-wal-only/AddressBook.sqlitedb"));
    scan.builder.AddFile("HomeDomain", std::string(sample::kAddressBookDb.path) + "-wal",
                         ReadReal("addressbook-ios16-wal-only/AddressBook.sqlitedb-wal"));
    // A call from a number of that person is named through the log's rows too.
    ASSERT_TRUE(scan.builder.AddDatabase(sample::kCallHistoryDb.domain, sample::kCallHistoryDb.path, [](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        // The address is the very e-mail text saved for the person, and yet the check at the end
        // expects an empty name: calls are matched by normalized number, not by equal text.
        sample::Exec(db, "INSERT INTO call (address, date, flags) VALUES ('billthemegakill@icloud.com', 0, 4)");
    }));
    Tree list = scan.Extract(KindContacts);
    ASSERT_EQ(Count(list.get()), 1u);
    EXPECT_EQ(Str(At(list.get(), 0), ZV_KEY_CONTACT_NAME), "William Phorger");
    EXPECT_EQ(Str(plist_dict_get_item(At(list.get(), 0), ZV_KEY_CONTACT_PROPERTIES), "Home"),
              "billthemegakill@icloud.com");
    // An e-mail address normalizes to nothing and names no call.
    Tree calls = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(calls.get()), 1u);
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_NAME), "");
}

TEST(RealData, SafariHistoryPropertyList)
{
    REQUIRE_REAL("safari-desktop/History.plist");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kSafariHistory.path, ReadReal("safari-desktop/History.plist"));
    Tree list = scan.Extract(KindSafari);
    ASSERT_EQ(Count(list.get()), 18u);
    plist_t first = At(list.get(), 0);
    EXPECT_EQ(Str(first, ZV_KEY_SAFARI_URL), "http://www.youtube.com/watch?v=jm8iSg8eZdw");
    EXPECT_EQ(Str(first, ZV_KEY_SAFARI_TYPE), "history");
    EXPECT_EQ(Str(first, ZV_KEY_SAFARI_TITLE), "Glima Interview - YouTube");
    // 395010381 seconds after 2001 began is 21:06:21 UTC on 8 July; eight hours more pass
    // midnight, hence the 9th.
    EXPECT_EQ(Str(first, ZV_KEY_SAFARI_LAST_VISITED), "2013-07-09 05:06:21");  // 395010381.4 in Shanghai
    EXPECT_EQ(UInt(first, ZV_KEY_SAFARI_VISIT_COUNT), 1u);
    for (uint32_t i = 0; i < Count(list.get()); ++i)
        EXPECT_FALSE(Str(At(list.get(), i), ZV_KEY_SAFARI_URL).value_or("").empty()) << i;
}

TEST(RealData, DesktopMessagesDatabaseOfTheSameFamily)
{
    REQUIRE_REAL("messages-macos/chat.db");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kSmsDb.path, ReadReal("messages-macos/chat.db"));
    Tree chats = scan.Extract(KindMessages);
    ASSERT_EQ(Count(chats.get()), 7u);
    plist_t first = At(chats.get(), 0);
    EXPECT_EQ(UInt(first, ZV_KEY_CHAT_ID), 1u);
    EXPECT_EQ(Str(first, ZV_KEY_CHAT_PHONE), "447775455555");
    plist_t messages = plist_dict_get_item(first, ZV_KEY_CHAT_MESSAGES);
    ASSERT_EQ(Count(messages), 8u);
    EXPECT_EQ(Str(At(messages, 0), ZV_KEY_MESSAGE_SERVICE), "iMessage");
    EXPECT_EQ(Str(At(messages, 0), ZV_KEY_MESSAGE_COUNTRY), "GB");
    // Message 1 is the owner's: type 1 here and an empty sender below, while message 0 carries the
    // other side's number.
    EXPECT_EQ(UInt(At(messages, 1), ZV_KEY_MESSAGE_TYPE), 1u);
    EXPECT_EQ(Str(At(messages, 4), ZV_KEY_MESSAGE_TEXT), "Yes, but I can get you a copy of it.");
    EXPECT_EQ(Str(At(chats.get(), 1), ZV_KEY_CHAT_PHONE), "xxxxxx2015@icloud.com");
    // Messages come through the chat-message join: every one once, the
    // owner's with no sender, the others' with their handle.
    uint32_t messageCount = 0;
    // Eight messages of the first conversation and two spread over the other six make ten. A
    // message joined twice, or one lost, changes the sum.
    for (uint32_t i = 0; i < Count(chats.get()); ++i) {
        messageCount += Count(plist_dict_get_item(At(chats.get(), i), ZV_KEY_CHAT_MESSAGES));
        EXPECT_EQ(Str(At(chats.get(), i), ZV_KEY_CHAT_GROUP), "NO") << i;
    }
    EXPECT_EQ(messageCount, 10u);
    EXPECT_EQ(Str(At(messages, 0), ZV_KEY_MESSAGE_SENDER), "447775455555");
    EXPECT_EQ(Str(At(messages, 1), ZV_KEY_MESSAGE_SENDER), "");
    // Its one attachment is not a file of this backup: read, but not listed.
    Tree attachments = scan.Extract(KindMessageAttachments);
    // Null would mean that nothing was read; an empty array means that the attachment row was read
    // and left out.
    ASSERT_NE(attachments.get(), nullptr);
    EXPECT_EQ(Count(attachments.get()), 0u);
}

// The current notes store has other tables: the notes statement finds none
// of its own and the list is empty, without harm.
TEST(RealData, CurrentNotesStoreUnderTheOldNameGivesNoNotes)
{
    REQUIRE_REAL("notestore-ios15/NoteStore.sqlite");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kNotesDb.path, ReadReal("notestore-ios15/NoteStore.sqlite"));
    Tree list = scan.Extract(KindNotes);
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(Count(list.get()), 0u);
}

// ---- current devices -------------------------------------------------------

namespace {

// A sample backup of a current device (Manifest.db, two-character folders).
struct CurrentRealScan : SampleScan {
    CurrentRealScan() { builder.format = sample::BackupBuilder::ManifestFormat::Db; }
    // Stores the notes database in the domain of the notes app group, not under the old name used
    // above. withLog decides whether its log goes beside it; pass true only for a folder that has
    // one. Callers use REQUIRE_REAL first, since a skip in here would leave only this method.
    void AddNoteStore(const std::string &folder, bool withLog)
    {
        builder.AddFile("AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite",
                        ReadReal(folder + "/NoteStore.sqlite"));
        if (withLog)
            builder.AddFile("AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite-wal",
                            ReadReal(folder + "/NoteStore.sqlite-wal"));
    }
};

// Returns a node that belongs to the list, or null without recording a failure, so callers assert
// on it. Equal titles give the first note.
plist_t FindByText(plist_t list, const char *key, const std::string &text)
{
    for (uint32_t i = 0; i < Count(list); ++i)
        if (Str(At(list, i), key) == text)
            return At(list, i);
    return nullptr;
}

}  // namespace

TEST(RealData, NotesOfAnIos17StoreWithItsLog)
{
    REQUIRE_REAL("notestore-ios17/NoteStore.sqlite-wal");
    CurrentRealScan scan;
    scan.AddNoteStore("notestore-ios17", true);
    Tree notes = scan.Extract(KindNotes);
    ASSERT_EQ(Count(notes.get()), 13u);
    plist_t note = FindByText(notes.get(), ZV_KEY_NOTE_TITLE, "My iOS 17 Note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(Str(note, ZV_KEY_NOTE_BODY), "My iOS 17 Note<br>\nTest note 1");
    EXPECT_EQ(Str(note, ZV_KEY_NOTE_CREATE_DATE), "2024-07-28 22:20:50");  // 743869250 in Shanghai
    EXPECT_EQ(Keys(note),
              (std::vector<std::string>{ZV_KEY_NOTE_CREATE_DATE, ZV_KEY_NOTE_MODIFY_DATE, ZV_KEY_NOTE_TITLE,
                                        ZV_KEY_NOTE_BODY, ZV_KEY_NOTE_LOCKED}));
    EXPECT_EQ(Str(note, ZV_KEY_NOTE_LOCKED), "NO");
    // The one note in the trash folder says so, and only it.
    std::vector<std::string> deleted;
    // The titles are collected instead of counted, so a failure names the wrong note. A flag
    // counts only when it is a boolean and true; on stays 0 for any other type.
    for (uint32_t i = 0; i < Count(notes.get()); ++i)
        if (plist_t flag = plist_dict_get_item(At(notes.get(), i), ZV_KEY_NOTE_DELETED)) {
            uint8_t on = 0;
            plist_get_bool_val(flag, &on);
            if (plist_get_node_type(flag) == PLIST_BOOLEAN && on)
                deleted.push_back(Str(At(notes.get(), i), ZV_KEY_NOTE_TITLE).value_or(""));
        }
    EXPECT_EQ(deleted, std::vector<std::string>{"New Note"});
    int empty = 0;
    // Every note is expected to carry a body text, empty where there is none to show, and the
    // arrow relies on that key being present.
    for (uint32_t i = 0; i < Count(notes.get()); ++i)
        empty += Str(At(notes.get(), i), ZV_KEY_NOTE_BODY)->empty() ? 1 : 0;
    EXPECT_EQ(empty, 7);  // six locked notes and one without a stored body
}

TEST(RealData, NotesOfAnIos15StoreWithLockedNotes)
{
    REQUIRE_REAL("notestore-ios15/NoteStore.sqlite");
    CurrentRealScan scan;
    scan.AddNoteStore("notestore-ios15", false);
    Tree notes = scan.Extract(KindNotes);
    ASSERT_EQ(Count(notes.get()), 7u);
    plist_t first = FindByText(notes.get(), ZV_KEY_NOTE_TITLE, "My First Note");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Str(first, ZV_KEY_NOTE_BODY), "My First Note<br>\n<br>\nThis is my first note.  Nothing special. <br>\n");
    EXPECT_EQ(Str(first, ZV_KEY_NOTE_CREATE_DATE), "2020-03-28 08:36:48");
    EXPECT_EQ(Str(first, ZV_KEY_NOTE_MODIFY_DATE), "2020-03-28 08:37:43");
    // A locked note keeps its readable title while the body comes as "". Both halves matter: the
    // title is how the note is found, and a missing body key would not equal "".
    for (const char *locked : {"My Secret Note", "iOS 14 Locked Note", "My Super Secret Note", "Secure iOS 15 Note"}) {
        plist_t note = FindByText(notes.get(), ZV_KEY_NOTE_TITLE, locked);
        ASSERT_NE(note, nullptr) << locked;
        EXPECT_EQ(Str(note, ZV_KEY_NOTE_BODY), "") << locked;
    }
}

// Both history formats in one backup: the property list's items, then the
// database's, then the bookmarks.
TEST(RealData, SafariHistoryDatabaseBesideThePropertyList)
{
    REQUIRE_REAL("safari-desktop/History.db");
    CurrentRealScan scan;
    scan.builder.AddFile("HomeDomain", sample::kSafariHistory.path, ReadReal("safari-desktop/History.plist"));
    // The two histories lie in different domains, so both can be in one backup and neither
    // replaces the other.
    scan.builder.AddFile("AppDomain-com.apple.mobilesafari", "Library/Safari/History.db",
                         ReadReal("safari-desktop/History.db"));
    ASSERT_TRUE(scan.builder.AddDatabase(sample::kSafariBookmarks.domain, sample::kSafariBookmarks.path, [](sqlite3 *db) {
        sample::CreateBookmarksTables(db);
        sample::Exec(
            db, "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES (1, 0, 'b', 'https://b/', 0)");
    }));
    Tree list = scan.Extract(KindSafari);
    // The sum gives the layout: 0 to 17 from the property list, 18 to 36 from the database, 37 the
    // bookmark. The indexes below rest on it.
    ASSERT_EQ(Count(list.get()), 18u + 19u + 1u);
    EXPECT_EQ(Str(At(list.get(), 0), ZV_KEY_SAFARI_URL), "http://www.youtube.com/watch?v=jm8iSg8eZdw");
    plist_t newest = At(list.get(), 18);
    EXPECT_EQ(Str(newest, ZV_KEY_SAFARI_URL), "https://www.google.com/?gws_rd=ssl");
    EXPECT_EQ(Str(newest, ZV_KEY_SAFARI_TYPE), "history");
    EXPECT_EQ(Str(newest, ZV_KEY_SAFARI_TITLE), "Google");
    EXPECT_EQ(Str(newest, ZV_KEY_SAFARI_LAST_VISITED), "2017-11-10 05:26:46");  // 531955606 in Shanghai
    // The 19 database items share 25 visits. A missing count adds 0, so the total would fall
    // short.
    uint64_t visits = 0;
    for (uint32_t i = 18; i < 37; ++i)
        visits += UInt(At(list.get(), i), ZV_KEY_SAFARI_VISIT_COUNT).value_or(0);
    EXPECT_EQ(visits, 25u);
    EXPECT_EQ(Str(At(list.get(), 37), ZV_KEY_SAFARI_TYPE), "bookmark");
}

// The manifest of a real iOS 14 backup, found by discovery beside its own
// Info.plist. Its stored files are not here, so every category is read and
// comes back with what a kind gives when nothing was read.
TEST(RealData, Ios14ManifestIsListedAndEveryCategoryReadsSafely)
{
    REQUIRE_REAL("manifest-db-ios14/Manifest.db");
    TempRoot root;
    // path() is used as ending in a slash, and folder must end in one too, because it is compared
    // below with the folder the service reports.
    const std::string folder = root.path() + "1cb128eafa77c5be74283e9a3a2130af36a3c059/";
    ASSERT_TRUE(sample::WriteFileBytes(folder + "Manifest.db", ReadReal("manifest-db-ios14/Manifest.db")));
    ASSERT_TRUE(sample::WriteFileBytes(folder + "Info.plist", ReadReal("manifest-db-ios14/Info.plist")));
    // Only this file is made here, from the sample's default facts; the other two are the device's
    // own.
    ASSERT_TRUE(sample::WriteFileBytes(folder + "Manifest.plist", sample::EncodeManifestPlist(sample::DeviceFacts())));

    DataRecoveryService *service = CreateDataRecoveryService();
    BackupEntry *list = nullptr;
    {
        // The variable names the folder to search and is needed for ListBackups alone. The
        // extractions below work from the entry, after this scope has ended.
        ScopedEnv env("RESTAVIO_BACKUP_ROOT", root.path().c_str());
        list = service->ListBackups();
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->next, nullptr);
    EXPECT_STREQ(list->deviceName, "iPhone");
    EXPECT_STREQ(list->serialNumber, "F1234567890");
    EXPECT_EQ(list->isEncrypted, 0);
    EXPECT_STREQ(list->folder, folder.c_str());
    // Eleven kinds, 0 to 10. Tree takes each returned result and releases it before the next turn.
    // Null and an empty array are both normal answers and depend on the kind: the four named in
    // the loop answer with an array even when nothing was read.
    for (int32_t kind = 0; kind <= 10; ++kind) {
        Tree items(service->ExtractKind(list, kind));
        const bool emptyArray = kind == KindContacts || kind == KindMessages || kind == KindNotes || kind == KindSafari;
        if (emptyArray) {
            ASSERT_NE(items.get(), nullptr) << kind;
            EXPECT_EQ(Count(items.get()), 0u) << kind;
        } else {
            EXPECT_EQ(items.get(), nullptr) << kind;
        }
    }
    // The list is released through the service that made it, so the service has to go last. Both
    // are plain pointers that nothing else here releases.
    service->FreeBackupList(list);
    FreeiDeviceBackupService(service);
}
