// Conversations and message attachments through the C interface.
#include "DeviceContent.h"
#include "Images.h"
#include "KindsTestSupport.h"

using namespace kindtest;
using sample::Exec;

namespace {

void Handles(sqlite3 *db) {
    sample::CreateSmsTables(db);
    Exec(db,
         "INSERT INTO handle (ROWID, id, country, service) VALUES"
         " (1, '+1 415-555 0132', 'us', 'SMS'), (2, 'friend@example.com', 'us', 'iMessage'),"
         " (3, '+1 650 555 0101', 'us', 'SMS');"
         "INSERT INTO chat (ROWID, guid, chat_identifier) VALUES (5, 'c5', 'a'), (2, 'c2', 'b'), (9, 'c9', 'empty'),"
         " (4, 'c4', 'other');"
         "INSERT INTO chat_handle_join VALUES (5, 1), (2, 2), (4, 3);");
}

}  // namespace

TEST(SmsKind, GroupsMessagesByConversationInDateOrder) {
    SampleScan scan;
    scan.Database(sample::kAddressBookDb, [](sqlite3 *db) {
        sample::CreateAddressBookTables(db);
        Exec(db,
             "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Emma', 'Hartley');"
             "INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES (1, 1, 3, '415-555-0132');");
    });
    scan.Database(sample::kSmsDb, [](sqlite3 *db) {
        Handles(db);
        Exec(db,
             "INSERT INTO message (guid, text, handle_id, country, service, date, is_from_me) VALUES"
             " ('m1', 'second', 1, 'us', 'SMS', 446860900, 1),"
             " ('m2', 'first', 1, 'us', 'SMS', 446860800, 0),"
             " ('m3', 'same time A', 2, 'us', 'iMessage', 446860800, 0),"
             " ('m4', 'same time B', 2, 'us', 'iMessage', 446860800, 1),"
             " ('m5', NULL, 2, NULL, NULL, NULL, NULL),"
             " ('m6', 'to nobody', 7, 'us', 'SMS', 446860800, 0);");
    });
    Tree list = scan.Extract(KindMessages);
    ASSERT_EQ(Count(list.get()), 4u);
    std::vector<uint64_t> ids;
    for (uint32_t i = 0; i < Count(list.get()); ++i)
        ids.push_back(UInt(At(list.get(), i), "id").value_or(0));
    EXPECT_EQ(ids, (std::vector<uint64_t>{2, 4, 5, 9}));

    plist_t emma = At(list.get(), 2);
    EXPECT_EQ(Keys(emma), (std::vector<std::string>{"id", "phone", "another", "message"}));
    EXPECT_EQ(Str(emma, "phone"), "+14155550132");  // blanks and dashes removed
    EXPECT_EQ(Str(emma, "another"), "Emma Hartley");
    plist_t messages = plist_dict_get_item(emma, "message");
    ASSERT_EQ(Count(messages), 2u);
    EXPECT_EQ(Str(At(messages, 0), "text"), "first");
    EXPECT_EQ(Str(At(messages, 0), "date"), "2015-03-01 08:00:00");
    EXPECT_EQ(UInt(At(messages, 0), "type"), 0u);
    EXPECT_EQ(Str(At(messages, 1), "text"), "second");
    EXPECT_EQ(UInt(At(messages, 1), "type"), 1u);
    EXPECT_EQ(Keys(At(messages, 0)), (std::vector<std::string>{"country", "service", "text", "date", "type"}));

    plist_t friendChat = At(list.get(), 0);
    EXPECT_EQ(Str(friendChat, "phone"), "friend@example.com");
    EXPECT_EQ(Str(friendChat, "another"), "");
    plist_t fm = plist_dict_get_item(friendChat, "message");
    ASSERT_EQ(Count(fm), 3u);
    EXPECT_EQ(Str(At(fm, 0), "text"), "");  // NULL date sorts first, NULL text is ""
    EXPECT_EQ(Str(At(fm, 0), "date"), "2001-01-01 08:00:00");
    EXPECT_EQ(Str(At(fm, 1), "text"), "same time A");
    EXPECT_EQ(Str(At(fm, 2), "text"), "same time B");

    // A chat without messages: no "message" key, empty phone and name.
    plist_t quiet = At(list.get(), 3);
    EXPECT_EQ(Keys(quiet), (std::vector<std::string>{"id", "phone", "another"}));
    EXPECT_EQ(Str(quiet, "phone"), "");

    // Read again on every call, with the same content.
    Tree again = scan.Extract(KindMessages);
    EXPECT_EQ(Count(again.get()), 4u);
}

TEST(SmsKind, AFailedMessageStatementDropsThatDatabaseOnly) {
    SampleScan scan;
    // First copy lacks the handle table; the second is whole.
    ASSERT_TRUE(scan.builder.AddDatabase("HomeDomain", sample::kSmsDb.path, [](sqlite3 *db) {
        Exec(db, "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, guid TEXT); INSERT INTO chat VALUES (1, 'x');");
    }));
    ASSERT_TRUE(scan.builder.AddDatabase("AppDomain-copy", sample::kSmsDb.path, [](sqlite3 *db) {
        Handles(db);
    }));
    Tree list = scan.Extract(KindMessages);
    EXPECT_EQ(Count(list.get()), 4u);
}

TEST(SmsKind, WithoutDatabaseGivesAnEmptyList) {
    SampleScan scan;
    Tree list = scan.Extract(KindMessages);
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(Count(list.get()), 0u);
}

TEST(SmsAttachmentKind, NamesLocatedFilesByTheirPosition) {
    SampleScan scan;
    const std::string jpeg = sample::MakeJpeg(16, 16, 1);
    const std::string base = "Library/SMS/Attachments/ab/12/ABC/";
    scan.builder.AddFile("MediaDomain", base + "IMG_0001.JPG", jpeg);
    scan.builder.AddFile("MediaDomain", base + "clip.mov", std::string(100, 'm'));
    scan.builder.AddFile("MediaDomain", base + "README", "plain");
    scan.Database(sample::kSmsDb, [&](sqlite3 *db) {
        sample::CreateSmsTables(db);
        Exec(db,
             "INSERT INTO attachment (guid, filename, mime_type) VALUES"
             " ('a1', '~/" + base + "IMG_0001.JPG', 'image/jpeg'),"
             " ('a2', '~/" + base + "missing.png', 'image/png'),"     // not in the backup
             " ('a3', '~/" + base + "clip.mov', 'video/quicktime'),"
             " ('a4', '~/', 'image/jpeg'),"                            // too short: skipped
             " ('a5', NULL, 'image/jpeg'),"
             " ('a6', '~/" + base + "README', NULL);");
    });
    Tree list = scan.Extract(KindMessageAttachments);
    ASSERT_EQ(Count(list.get()), 3u);
    plist_t photo = At(list.get(), 0);
    EXPECT_EQ(Keys(photo), (std::vector<std::string>{"file_name", "path", "size", "type", "query_path"}));
    EXPECT_EQ(Str(photo, "file_name"), "IMG_1.JPG");
    EXPECT_EQ(Str(photo, "query_path"), base + "IMG_0001.JPG");
    EXPECT_EQ(Str(photo, "path"), scan.StoredPath("MediaDomain", base + "IMG_0001.JPG"));
    EXPECT_EQ(UInt(photo, "size"), jpeg.size());
    EXPECT_EQ(UInt(photo, "type"), 0u);
    // Position 2 (the missing file) leaves a gap in the numbering.
    EXPECT_EQ(Str(At(list.get(), 1), "file_name"), "IMG_3.mov");
    EXPECT_EQ(UInt(At(list.get(), 1), "type"), 1u);
    EXPECT_EQ(Str(At(list.get(), 2), "file_name"), "IMG_4");  // no "." in the path
    EXPECT_EQ(UInt(At(list.get(), 2), "type"), 1u);           // NULL mime type
}

TEST(SmsAttachmentKind, NoneLocatedGivesAnEmptyListNoneReadGivesNull) {
    SampleScan unlocated;
    unlocated.Database(sample::kSmsDb, [](sqlite3 *db) {
        sample::CreateSmsTables(db);
        Exec(db, "INSERT INTO attachment (guid, filename, mime_type) VALUES ('a', '~/Library/SMS/x.jpg', 'image/jpeg')");
    });
    Tree list = unlocated.Extract(KindMessageAttachments);
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(Count(list.get()), 0u);

    SampleScan none;
    none.Database(sample::kSmsDb, sample::CreateSmsTables);
    EXPECT_EQ(none.Extract(KindMessageAttachments).get(), nullptr);
}

// Generated volumes with fewer contacts than conversations used to abort the
// sample builder on the handle table's uniqueness rule; every conversation and
// message must come back, those with a contact's number named.
TEST(SmsKind, GeneratedContentWithFewContactsListsEveryConversation) {
    kindtest::SampleScan scan;
    sample::ContentCounts counts;
    counts.contacts = 3;
    counts.numbersPerContact = 1;
    counts.conversations = 12;
    counts.messages = 60;
    counts.calls = counts.photos = counts.notes = counts.events = counts.reminders = counts.recordings = 0;
    counts.historyItems = counts.bookmarks = counts.attachments = 0;
    sample::AddLargeContent(scan.builder, counts);

    kindtest::Tree chats = scan.Extract(KindMessages);
    ASSERT_EQ(kindtest::Count(chats.get()), 12u);
    uint32_t messages = 0;
    int named = 0;
    for (uint32_t i = 0; i < 12; ++i) {
        plist_t chat = kindtest::At(chats.get(), i);
        messages += kindtest::Count(plist_dict_get_item(chat, "message"));
        named += !kindtest::Str(chat, "another").value_or("").empty();
    }
    EXPECT_EQ(messages, 60u);
    // Three contacts, one number each: at most three conversations per service
    // can carry a contact's number.
    EXPECT_GT(named, 0);
    EXPECT_LE(named, 6);
}
