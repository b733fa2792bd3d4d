// The statements against files real devices (and desktop apps of the same
// family) wrote: each file is put into a sample backup as the device's file.
#include "KindsTestSupport.h"

#include <fstream>
#include <iterator>

using namespace kindtest;

namespace {

const std::string kRealData = RESTAVIO_REALDATA_DIR;

std::string ReadReal(const std::string &relative) {
    std::ifstream in(kRealData + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#define REQUIRE_REAL(relative)                                                                 \
    do {                                                                                       \
        if (!std::filesystem::exists(kRealData + "/" + (relative)))                            \
            GTEST_SKIP() << "real device files not found: " << kRealData << "/" << (relative); \
    } while (0)

}  // namespace

TEST(RealData, AddressBookOfAnIos15DeviceWithItsLog) {
    REQUIRE_REAL("addressbook-ios15/AddressBook.sqlitedb");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kAddressBookDb.path, ReadReal("addressbook-ios15/AddressBook.sqlitedb"));
    scan.builder.AddFile("HomeDomain", std::string(sample::kAddressBookDb.path) + "-wal",
                         ReadReal("addressbook-ios15/AddressBook.sqlitedb-wal"));
    Tree list = scan.Extract(KindContacts);
    ASSERT_EQ(Count(list.get()), 9u);
    plist_t first = At(list.get(), 0);
    EXPECT_EQ(UInt(first, "id"), 1u);
    EXPECT_EQ(Str(first, "name"), "This Is DFIR Two");
    plist_t values = plist_dict_get_item(first, "properties");
    EXPECT_EQ(Str(values, "Mobile"), "(919) 888-7386");
    EXPECT_EQ(Str(values, "Home"), "thisisdfirtwo@gmail.com");
    plist_t apple = At(list.get(), 1);
    EXPECT_EQ(Str(apple, "name"), "");
    EXPECT_EQ(Str(apple, "organization"), "Apple Inc.");
    EXPECT_EQ(Str(plist_dict_get_item(apple, "properties"), "HomePage"), "http://www.apple.com");
    EXPECT_EQ(Str(At(list.get(), 6), "name"), "Josh Hickman");
    EXPECT_EQ(Str(plist_dict_get_item(At(list.get(), 6), "properties"), "TextNow"), "(919) 391-2507");
    EXPECT_EQ(Str(At(list.get(), 7), "name"), "Thom De'Fer");
}

TEST(RealData, AddressBookWhoseRowsAreAllInTheLog) {
    REQUIRE_REAL("addressbook-ios16-wal-only/AddressBook.sqlitedb");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kAddressBookDb.path,
                         ReadReal("addressbook-ios16-wal-only/AddressBook.sqlitedb"));
    scan.builder.AddFile("HomeDomain", std::string(sample::kAddressBookDb.path) + "-wal",
                         ReadReal("addressbook-ios16-wal-only/AddressBook.sqlitedb-wal"));
    // A call from a number of that person is named through the log's rows too.
    ASSERT_TRUE(scan.builder.AddDatabase(sample::kCallHistoryDb.domain, sample::kCallHistoryDb.path, [](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        sample::Exec(db, "INSERT INTO call (address, date, flags) VALUES ('billthemegakill@icloud.com', 0, 4)");
    }));
    Tree list = scan.Extract(KindContacts);
    ASSERT_EQ(Count(list.get()), 1u);
    EXPECT_EQ(Str(At(list.get(), 0), "name"), "William Phorger");
    EXPECT_EQ(Str(plist_dict_get_item(At(list.get(), 0), "properties"), "Home"), "billthemegakill@icloud.com");
    // An e-mail address normalizes to nothing and names no call.
    Tree calls = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(calls.get()), 1u);
    EXPECT_EQ(Str(At(calls.get(), 0), "name"), "");
}

TEST(RealData, SafariHistoryPropertyList) {
    REQUIRE_REAL("safari-desktop/History.plist");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kSafariHistory.path, ReadReal("safari-desktop/History.plist"));
    Tree list = scan.Extract(KindSafari);
    ASSERT_EQ(Count(list.get()), 18u);
    plist_t first = At(list.get(), 0);
    EXPECT_EQ(Str(first, "url"), "http://www.youtube.com/watch?v=jm8iSg8eZdw");
    EXPECT_EQ(Str(first, "type"), "history");
    EXPECT_EQ(Str(first, "title"), "Glima Interview - YouTube");
    EXPECT_EQ(Str(first, "lastVisitedDate"), "2013-07-09 05:06:21");  // 395010381.4 in Shanghai
    EXPECT_EQ(UInt(first, "visitCount"), 1u);
    for (uint32_t i = 0; i < Count(list.get()); ++i)
        EXPECT_FALSE(Str(At(list.get(), i), "url").value_or("").empty()) << i;
}

TEST(RealData, DesktopMessagesDatabaseOfTheSameFamily) {
    REQUIRE_REAL("messages-macos/chat.db");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kSmsDb.path, ReadReal("messages-macos/chat.db"));
    Tree chats = scan.Extract(KindMessages);
    ASSERT_EQ(Count(chats.get()), 7u);
    plist_t first = At(chats.get(), 0);
    EXPECT_EQ(UInt(first, "id"), 1u);
    EXPECT_EQ(Str(first, "phone"), "447775455555");
    plist_t messages = plist_dict_get_item(first, "message");
    ASSERT_EQ(Count(messages), 8u);
    EXPECT_EQ(Str(At(messages, 0), "service"), "iMessage");
    EXPECT_EQ(Str(At(messages, 0), "country"), "GB");
    EXPECT_EQ(UInt(At(messages, 1), "type"), 1u);
    EXPECT_EQ(Str(At(messages, 4), "text"), "Yes, but I can get you a copy of it.");
    EXPECT_EQ(Str(At(chats.get(), 1), "phone"), "xxxxxx2015@icloud.com");
    // Its one attachment is not a file of this backup: read, but not listed.
    Tree attachments = scan.Extract(KindMessageAttachments);
    ASSERT_NE(attachments.get(), nullptr);
    EXPECT_EQ(Count(attachments.get()), 0u);
}

// The current notes store has other tables: the notes statement finds none
// of its own and the list is empty, without harm.
TEST(RealData, CurrentNotesStoreUnderTheOldNameGivesNoNotes) {
    REQUIRE_REAL("notestore-ios15/NoteStore.sqlite");
    SampleScan scan;
    scan.builder.AddFile("HomeDomain", sample::kNotesDb.path, ReadReal("notestore-ios15/NoteStore.sqlite"));
    Tree list = scan.Extract(KindNotes);
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(Count(list.get()), 0u);
}
