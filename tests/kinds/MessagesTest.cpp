// Conversations and message attachments through the C interface.
#include "DeviceContent.h"
#include "Images.h"
#include "KindsTestSupport.h"
#include "ModernShapes.h"

#include <cstring>

using namespace kindtest;
using sample::Exec;

namespace {

// Sets up the conversation tables for the first tests. The four chats go in out of id order (5, 2,
// 9, 4), and the join rows give chat 5 handle 1, chat 2 handle 2 and chat 4 handle 3. Chat 9 gets
// no join row, so it has no number. Callers add their own message rows, which reach a chat through
// handle_id.
void Handles(sqlite3 *db)
{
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

// The rows reach a chat only through their handle: m1 and m2 use handle 1 and so belong to chat 5,
// m3 to m5 use handle 2 and belong to chat 2. m6 points at handle 7, which no row defines, so it
// must not raise the counts of chats 5 and 2 or give chat 9 a message.
TEST(SmsKind, GroupsMessagesByConversationInDateOrder)
{
    SampleScan scan;
    // Emma's number is stored with dashes and no country code, while the handle is written '+1
    // 415-555 0132'. Her name can appear on chat 5 only if the two spellings are matched to each
    // other.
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
    // Chats 4 and 9 have no messages but are still counted. The assertion ends the test on a wrong
    // count, because positions 0, 2 and 3 are read below.
    ASSERT_EQ(Count(list.get()), 4u);
    std::vector<uint64_t> ids;
    for (uint32_t i = 0; i < Count(list.get()); ++i)
        ids.push_back(UInt(At(list.get(), i), ZV_KEY_CHAT_ID).value_or(0));
    // Ascending chat id, not insertion order. The fixed positions used below depend on it: 0 is
    // chat 2, 2 is chat 5 and 3 is chat 9.
    EXPECT_EQ(ids, (std::vector<uint64_t>{2, 4, 5, 9}));

    plist_t emma = At(list.get(), 2);
    EXPECT_EQ(Keys(emma),
              (std::vector<std::string>{ZV_KEY_CHAT_ID, ZV_KEY_CHAT_PHONE, ZV_KEY_CHAT_ANOTHER, ZV_KEY_CHAT_MESSAGES,
                                        ZV_KEY_CHAT_GROUP}));
    EXPECT_EQ(Str(emma, ZV_KEY_CHAT_PHONE), "+14155550132");  // blanks and dashes removed
    EXPECT_EQ(Str(emma, ZV_KEY_CHAT_ANOTHER), "Emma Hartley");
    plist_t messages = plist_dict_get_item(emma, ZV_KEY_CHAT_MESSAGES);
    ASSERT_EQ(Count(messages), 2u);
    EXPECT_EQ(Str(At(messages, 0), ZV_KEY_MESSAGE_TEXT), "first");
    // The date column counts seconds from 2001-01-01 UTC. Adding 978307200 to 446860800 gives Unix
    // time 1425168000, which is midnight UTC on 2015-03-01, and the expected text is that moment
    // in UTC+8.
    EXPECT_EQ(Str(At(messages, 0), ZV_KEY_MESSAGE_DATE), "2015-03-01 08:00:00");
    // The type mirrors is_from_me: 0 for a received message such as m2, 1 for a sent one such as
    // m1.
    EXPECT_EQ(UInt(At(messages, 0), ZV_KEY_MESSAGE_TYPE), 0u);
    EXPECT_EQ(Str(At(messages, 1), ZV_KEY_MESSAGE_TEXT), "second");
    EXPECT_EQ(UInt(At(messages, 1), ZV_KEY_MESSAGE_TYPE), 1u);
    // Both sides are vectors, so the order of the keys is compared as well as their presence.
    EXPECT_EQ(Keys(At(messages, 0)),
              (std::vector<std::string>{ZV_KEY_MESSAGE_COUNTRY, ZV_KEY_MESSAGE_SERVICE, ZV_KEY_MESSAGE_TEXT,
                                        ZV_KEY_MESSAGE_DATE, ZV_KEY_MESSAGE_TYPE, ZV_KEY_MESSAGE_SENDER,
                                        ZV_KEY_MESSAGE_SENDER_NAME, ZV_KEY_MESSAGE_ATTACHMENTS}));

    plist_t friendChat = At(list.get(), 0);
    EXPECT_EQ(Str(friendChat, ZV_KEY_CHAT_PHONE), "friend@example.com");
    // No contact in the address book has this mail address, so the name is an empty string while
    // the key itself stays in the dictionary.
    EXPECT_EQ(Str(friendChat, ZV_KEY_CHAT_ANOTHER), "");
    plist_t fm = plist_dict_get_item(friendChat, ZV_KEY_CHAT_MESSAGES);
    // m5 went in last but has to come first, and m3 and m4 have the same date, so these two must
    // keep the order of their rows.
    ASSERT_EQ(Count(fm), 3u);
    EXPECT_EQ(Str(At(fm, 0), ZV_KEY_MESSAGE_TEXT), "");  // NULL date sorts first, NULL text is ""
    // A NULL date is treated as 0 seconds, the start of 2001 in UTC, shown eight hours later like
    // the other dates.
    EXPECT_EQ(Str(At(fm, 0), ZV_KEY_MESSAGE_DATE), "2001-01-01 08:00:00");
    EXPECT_EQ(Str(At(fm, 1), ZV_KEY_MESSAGE_TEXT), "same time A");
    EXPECT_EQ(Str(At(fm, 2), ZV_KEY_MESSAGE_TEXT), "same time B");

    // A chat without messages: no "message" key, empty phone and name.
    plist_t quiet = At(list.get(), 3);
    EXPECT_EQ(Keys(quiet),
              (std::vector<std::string>{ZV_KEY_CHAT_ID, ZV_KEY_CHAT_PHONE, ZV_KEY_CHAT_ANOTHER, ZV_KEY_CHAT_GROUP}));
    EXPECT_EQ(Str(quiet, ZV_KEY_CHAT_PHONE), "");

    // Read again on every call, with the same content.
    Tree again = scan.Extract(KindMessages);
    EXPECT_EQ(Count(again.get()), 4u);
}

// Two databases share one path in different domains. Reading the first fails because it has only a
// chat table, and its chat 1 must not appear, not even as a conversation without messages. The
// four chats counted at the end are those of the second database.
TEST(SmsKind, AFailedMessageStatementDropsThatDatabaseOnly)
{
    SampleScan scan;
    // First copy lacks the handle table; the second is whole.
    ASSERT_TRUE(scan.builder.AddDatabase("HomeDomain", sample::kSmsDb.path, [](sqlite3 *db) {
        Exec(db, "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, guid TEXT); INSERT INTO chat VALUES (1, 'x');");
    }));
    ASSERT_TRUE(scan.builder.AddDatabase("AppDomain-copy", sample::kSmsDb.path, [](sqlite3 *db) { Handles(db); }));
    Tree list = scan.Extract(KindMessages);
    EXPECT_EQ(Count(list.get()), 4u);
}

// Having no message database at all still yields a list, so a caller can tell "nothing there" from
// a null result. Attachments differ: the null case is covered further down.
TEST(SmsKind, WithoutDatabaseGivesAnEmptyList)
{
    SampleScan scan;
    Tree list = scan.Extract(KindMessages);
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(Count(list.get()), 0u);
}

// Six rows, three results. a1, a3 and a6 have a file in the backup, a2 names a file that was never
// added, a4 has nothing after "~/" and a5 has no file name. The results follow the order of the
// rows, which the positions 0, 1 and 2 rely on.
TEST(SmsAttachmentKind, ListsLocatedFilesUnderTheirOwnNames)
{
    SampleScan scan;
    const std::string jpeg = sample::MakeJpeg(16, 16, 1);
    const std::string base = "Library/SMS/Attachments/ab/12/ABC/";
    scan.builder.AddFile("MediaDomain", base + "IMG_0001.JPG", jpeg);
    scan.builder.AddFile("MediaDomain", base + "clip.mov", std::string(100, 'm'));
    scan.builder.AddFile("MediaDomain", base + "README", "plain");
    // The lambda captures by reference because it builds the SQL from base. That keeps the paths
    // in the rows identical to those of the files added above.
    scan.Database(sample::kSmsDb, [&](sqlite3 *db) {
        sample::CreateSmsTables(db);
        Exec(db,
             "INSERT INTO attachment (guid, filename, mime_type) VALUES"
             " ('a1', '~/" +
                 base +
                 "IMG_0001.JPG', 'image/jpeg'),"
                 " ('a2', '~/" +
                 base +
                 "missing.png', 'image/png'),"  // not in the backup
                 " ('a3', '~/" +
                 base +
                 "clip.mov', 'video/quicktime'),"
                 " ('a4', '~/', 'image/jpeg'),"  // too short: skipped
                 " ('a5', NULL, 'image/jpeg'),"
                 " ('a6', '~/" +
                 base + "README', NULL);");
    });
    Tree list = scan.Extract(KindMessageAttachments);
    ASSERT_EQ(Count(list.get()), 3u);
    plist_t photo = At(list.get(), 0);
    EXPECT_EQ(Keys(photo),
              (std::vector<std::string>{ZV_KEY_ATTACHMENT_FILE_NAME, ZV_KEY_FILE_PATH, ZV_KEY_FILE_SIZE,
                                        ZV_KEY_FILE_MODIFIED, ZV_KEY_ATTACHMENT_TYPE, ZV_KEY_ATTACHMENT_QUERY_PATH}));
    EXPECT_EQ(Str(photo, ZV_KEY_ATTACHMENT_FILE_NAME), "IMG_0001.JPG");
    // The query path is the stored name without its leading "~/", the same relative path under
    // which the file was added to MediaDomain.
    EXPECT_EQ(Str(photo, ZV_KEY_ATTACHMENT_QUERY_PATH), base + "IMG_0001.JPG");
    EXPECT_EQ(Str(photo, ZV_KEY_FILE_PATH), scan.StoredPath("MediaDomain", base + "IMG_0001.JPG"));
    EXPECT_EQ(UInt(photo, ZV_KEY_FILE_SIZE), jpeg.size());
    EXPECT_EQ(UInt(photo, ZV_KEY_FILE_MODIFIED), 1425200000u);  // the manifest record's time
    // Type 0 stands for a picture and 1 for anything else; the video and the file with a NULL mime
    // type below both get 1.
    EXPECT_EQ(UInt(photo, ZV_KEY_ATTACHMENT_TYPE), 0u);
    // Without a transfer name, the stored file's own name.
    EXPECT_EQ(Str(At(list.get(), 1), ZV_KEY_ATTACHMENT_FILE_NAME), "clip.mov");
    EXPECT_EQ(UInt(At(list.get(), 1), ZV_KEY_ATTACHMENT_TYPE), 1u);
    EXPECT_EQ(Str(At(list.get(), 2), ZV_KEY_ATTACHMENT_FILE_NAME), "README");
    EXPECT_EQ(UInt(At(list.get(), 2), ZV_KEY_ATTACHMENT_TYPE), 1u);  // NULL mime type
}

// Two empty outcomes that callers must keep apart. One attachment row whose file is not in the
// backup gives a list with no entries, while an attachment table without rows gives no list at
// all.
TEST(SmsAttachmentKind, NoneLocatedGivesAnEmptyListNoneReadGivesNull)
{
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
    // The temporary tree lives until the end of this full expression, long enough for its pointer
    // to be compared.
    EXPECT_EQ(none.Extract(KindMessageAttachments).get(), nullptr);
}

// Generated volumes with fewer contacts than conversations used to abort the
// sample builder on the handle table's uniqueness rule; every conversation and
// message must come back, those with a contact's number named.
TEST(SmsKind, GeneratedContentWithFewContactsListsEveryConversation)
{
    // Twelve conversations share only three contact numbers, so numbers have to repeat or belong
    // to nobody. The 60 messages are summed over all chats, which catches a lost or doubled
    // message wherever it falls.
    kindtest::SampleScan scan;
    sample::ContentCounts counts;
    counts.contacts = 3;
    counts.numbersPerContact = 1;
    counts.conversations = 12;
    counts.messages = 60;
    // The remaining kinds are set to zero so that only contacts and messages are generated.
    counts.calls = counts.photos = counts.notes = counts.events = counts.reminders = counts.recordings = 0;
    counts.historyItems = counts.bookmarks = counts.attachments = 0;
    sample::AddLargeContent(scan.builder, counts);

    kindtest::Tree chats = scan.Extract(KindMessages);
    // Must be an assertion, as the loop below runs to a fixed 12.
    ASSERT_EQ(kindtest::Count(chats.get()), 12u);
    uint32_t messages = 0;
    int named = 0;
    for (uint32_t i = 0; i < 12; ++i) {
        plist_t chat = kindtest::At(chats.get(), i);
        messages += kindtest::Count(plist_dict_get_item(chat, ZV_KEY_CHAT_MESSAGES));
        // Adds 1 for each chat with a non-empty name. A chat whose name key is absent is read as
        // "" and counts as unnamed.
        named += !kindtest::Str(chat, ZV_KEY_CHAT_ANOTHER).value_or("").empty();
    }
    EXPECT_EQ(messages, 60u);
    // Three contacts, one number each: at most three conversations per service
    // can carry a contact's number.
    EXPECT_GT(named, 0);
    // Three numbers times two services, SMS and iMessage, gives the limit of 6.
    EXPECT_LE(named, 6);
}

// ---- group chats, the iOS 5 shape, attachments ------------------------------

namespace {

using Format = sample::BackupBuilder::ManifestFormat;

// Runs each TEST_P below once per manifest format, against the same two contacts. Every run gets a
// new fixture object and so its own scan; the test body adds only the message database and the
// files it needs.
class MessagesInBothFormats : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        // Set before the first database is added, so everything in the backup is added to a
        // builder that already has the format under test.
        scan.builder.format = GetParam();
        scan.Database(sample::kAddressBookDb, [](sqlite3 *db) {
            sample::CreateAddressBookTables(db);
            // Property 3 holds a phone number and property 4 a mail address. Emma can therefore be
            // found by number and John only by mail address, which the group chat test uses for
            // its sender names.
            Exec(db,
                 "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Emma', 'Hartley'), (2, 'John', 'Mail');"
                 "INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES (1, 1, 3, '(415) 555-0132'),"
                 " (2, 2, 4, 'john1@example.com');");
        });
    }
    SampleScan scan;
};

std::vector<std::string> Texts(plist_t list, const char *key)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < Count(list); ++i)
        out.push_back(Str(At(list, i), key).value_or("<none>"));
    return out;
}

// Returns the first chat with this id, or nullptr. A chat without an id never matches, not even id
// 0, since an empty optional is unequal to every number. The node still belongs to the chats tree:
// don't free it or use it after that tree is gone.
plist_t ChatWithId(plist_t chats, uint64_t id)
{
    for (uint32_t i = 0; i < Count(chats); ++i)
        if (UInt(At(chats, i), ZV_KEY_CHAT_ID) == id)
            return At(chats, i);
    return nullptr;
}

// For arrays of plain strings, such as the attachment names on a message, where Texts would need a
// dictionary and a key.
std::vector<std::string> Names(plist_t array)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < Count(array); ++i) {
        char *s = nullptr;
        // libplist hands out a copy that the caller must free. For a node that is not a string, s
        // stays null and the entry becomes "", so positions still line up.
        plist_get_string_val(At(array, i), &s);
        out.push_back(s ? s : "");
        std::free(s);
    }
    return out;
}

}  // namespace

// A member of a group who also writes to the owner alone: each message shows
// once, in the chat it was sent to, and the owner's group messages stay.
TEST_P(MessagesInBothFormats, GroupChatsKeepTheOwnersMessagesAndNameTheirSenders)
{
    scan.Database(sample::kSmsDb, [](sqlite3 *db) {
        sample::CreateSmsTables(db);
        // The last field is the direction: false for received, true for sent. The iOS 5 rows
        // further down order their fields differently, with the direction right after the date.
        sample::ModernMessage group{3, "+14155550132", "Who is in on Saturday?", false, 600000000, false};
        group.group = true;
        group.groupName = "Climbing crew";
        // Copying keeps the chat id, the group flag and the name, so only what differs is set. The
        // owner's own message has no handle, so it can be placed in the group only by its chat id.
        sample::ModernMessage mine = group;
        mine.handle = "";
        mine.text = "Me!";
        mine.fromMe = true;
        mine.appleSeconds += 60;
        sample::ModernMessage john = group;
        john.handle = "john1@example.com";
        john.text = "Count me in";
        john.appleSeconds += 120;
        // A second group, chat 4, with no name and a sender who is not in the address book.
        sample::ModernMessage unnamed = group;
        unnamed.chatId = 4;
        unnamed.groupName = "";
        unnamed.handle = "+15555550101";
        // Emma's two private messages, at +30 and +90 seconds, fall between the group's at 0, +60
        // and +120. If chats were put together by sender instead of by chat, her texts would mix
        // with the group's and the exact lists below would fail.
        sample::InsertModernMessages(db,
                                     {group,
                                      mine,
                                      john,
                                      unnamed,
                                      {1, "+14155550132", "just to you", false, 600000030, false},
                                      {1, "+14155550132", "answer", false, 600000090, true}});
    });
    Tree chats = scan.Extract(KindMessages);
    ASSERT_EQ(Count(chats.get()), 3u);

    plist_t emma = ChatWithId(chats.get(), 1);
    EXPECT_EQ(Str(emma, ZV_KEY_CHAT_ANOTHER), "Emma Hartley");
    EXPECT_EQ(Str(emma, ZV_KEY_CHAT_GROUP), "NO");
    plist_t alone = plist_dict_get_item(emma, ZV_KEY_CHAT_MESSAGES);
    EXPECT_EQ(Texts(alone, ZV_KEY_MESSAGE_TEXT), (std::vector<std::string>{"just to you", "answer"}));
    // A sent message has an empty sender, which is how the owner's lines differ from the other
    // person's.
    EXPECT_EQ(Texts(alone, ZV_KEY_MESSAGE_SENDER), (std::vector<std::string>{"+14155550132", ""}));

    plist_t crew = ChatWithId(chats.get(), 3);
    EXPECT_EQ(Str(crew, ZV_KEY_CHAT_ANOTHER), "Climbing crew");  // the group's own name
    EXPECT_EQ(Str(crew, ZV_KEY_CHAT_GROUP), "YES");
    plist_t said = plist_dict_get_item(crew, ZV_KEY_CHAT_MESSAGES);
    EXPECT_EQ(Texts(said, ZV_KEY_MESSAGE_TEXT),
              (std::vector<std::string>{"Who is in on Saturday?", "Me!", "Count me in"}));
    EXPECT_EQ(Texts(said, ZV_KEY_MESSAGE_SENDER), (std::vector<std::string>{"+14155550132", "", "john1@example.com"}));
    // John writes from his e-mail address, which names him too.
    EXPECT_EQ(Texts(said, ZV_KEY_MESSAGE_SENDER_NAME), (std::vector<std::string>{"Emma Hartley", "", "John Mail"}));
    EXPECT_EQ(UInt(At(said, 1), ZV_KEY_MESSAGE_TYPE), 1u);

    // A group without a name takes the name of its first sender, as before.
    EXPECT_EQ(Str(ChatWithId(chats.get(), 4), ZV_KEY_CHAT_ANOTHER), "");  // that number is nobody's
}

// The iOS 5 shape keeps a multimedia message's pictures as parts (a file per
// part somewhere below the parts folder, its text in a text part, a
// picture's preview in a row of its own that is no attachment) and
// iMessage attachments in their own table: both are listed like the current
// shape's attachments and named on their messages, clashes numbered.
TEST_P(MessagesInBothFormats, Ios5PartsAndIMessageAttachmentsAreListedAndNamedOnTheirMessages)
{
    // The four pictures are made with different arguments so that the comparison of bytes further
    // down can tell which file was actually chosen, the small preview included.
    const std::string photo = sample::MakeJpeg(16, 16, 3), preview = sample::MakeJpeg(8, 8, 4);
    const std::string second = sample::MakeJpeg(12, 12, 5), sent = sample::MakeJpeg(10, 10, 6);
    const std::string madrid = "Library/SMS/Attachments/5c/12/5A11E0A7-0001/IMG_0100.JPG";
    int64_t first = 0, later = 0;
    scan.Database(sample::kSmsDb, [&](sqlite3 *db) {
        sample::CreateIos5SmsTables(db);
        const int64_t day = 1330560000;
        // The row id returned here becomes the first half of the part's file name, and the part
        // number becomes the second half.
        first = sample::InsertIos5Message(db, {1, "+14155550132", "", day, false, false, {}});
        sample::InsertIos5Part(db, first, 0, "application/smil", "smil.xml", "<smil/>");
        sample::InsertIos5Part(db, first, 1, "image/jpeg", "IMG_0042.jpg");
        // The preview's row stands between two real parts, and its file name below also begins
        // with the message id and "-1". A lookup by that beginning alone could pick the preview in
        // place of the picture.
        sample::InsertIos5Preview(db, first, 3);
        sample::InsertIos5Part(db, first, 2, "text/plain", "text_0.txt", "look at this");
        later = sample::InsertIos5Message(db, {1, "+14155550132", "", day + 60, true, false, {}});
        sample::InsertIos5Part(db, later, 1, "image/jpeg", "IMG_0042.jpg");
        sample::InsertIos5Part(db, later, 2, "image/jpeg", "");         // no name: its file's
        // This part has a row but no file. It is left out of the attachment list, yet its name
        // still appears on the message.
        sample::InsertIos5Part(db, later, 3, "image/png", "gone.png");  // the backup lacks its file
        const int64_t imessage = sample::InsertIos5Message(
            db, {2, "friend@example.com", "\xEF\xBF\xBC", day + 90, false, true, {}});
        sample::InsertIos5Attachment(db, imessage, "/var/mobile/" + madrid, "image/jpeg");
    });
    const std::string parts = "Library/SMS/Parts/";
    // The database has to be added before these lines, because its callback is what sets first and
    // later. With ids of 0 the files below would match no part.
    const std::string one = std::to_string(first), two = std::to_string(later);
    scan.builder.AddFile("MediaDomain", parts + "1f/03/" + one + "-1.jpg", photo);
    scan.builder.AddFile("MediaDomain", parts + "1f/03/" + one + "-1-preview-left.jpg", preview);
    scan.builder.AddFile("MediaDomain", parts + "2a/07/" + two + "-1.jpg", second);
    scan.builder.AddFile("MediaDomain", parts + "2a/07/" + two + "-2.jpeg", sent);
    // The row gives the path under /var/mobile/, the backup stores it relative to that folder. The
    // attachment is found only if the prefix is removed.
    scan.builder.AddFile("MediaDomain", madrid, photo);

    Tree list = scan.Extract(KindMessageAttachments);
    const std::string unnamed = two + "-2.jpeg";
    // Both messages carry an IMG_0042.jpg, so the second gets a number before its extension. The
    // part without a name takes the name of its stored file, and gone.png, the SMIL part, the text
    // part and the preview give no entry.
    ASSERT_EQ(Texts(list.get(), ZV_KEY_ATTACHMENT_FILE_NAME),
              (std::vector<std::string>{"IMG_0042.jpg", "IMG_0042 (2).jpg", unnamed, "IMG_0100.JPG"}));
    // In the order of the names above. photo stands twice because the same bytes were stored for
    // the first part and for the iMessage attachment.
    const std::vector<std::string> bytes = {photo, second, sent, photo};
    for (uint32_t i = 0; i < Count(list.get()); ++i) {
        plist_t item = At(list.get(), i);
        EXPECT_EQ(testsupport::ReadBytes(Str(item, ZV_KEY_FILE_PATH).value_or("")), bytes[i]) << i;  // not the preview
        EXPECT_EQ(UInt(item, ZV_KEY_ATTACHMENT_CHAT_ID), i < 3 ? 1u : 2u) << i;
        EXPECT_EQ(UInt(item, ZV_KEY_ATTACHMENT_TYPE), 0u) << i;  // pictures
    }

    Tree chats = scan.Extract(KindMessages);
    plist_t sms = plist_dict_get_item(ChatWithId(chats.get(), 1), ZV_KEY_CHAT_MESSAGES);
    ASSERT_EQ(Count(sms), 2u);
    // The first message was inserted with empty text and takes "look at this" from its text part.
    // The second has no text part and stays empty.
    EXPECT_EQ(Texts(sms, ZV_KEY_MESSAGE_TEXT), (std::vector<std::string>{"look at this", ""}));
    EXPECT_EQ(Names(plist_dict_get_item(At(sms, 0), ZV_KEY_MESSAGE_ATTACHMENTS)),
              std::vector<std::string>{"IMG_0042.jpg"});
    // The names must be the numbered ones from the attachment list, or a reader could not get from
    // a message to its file.
    EXPECT_EQ(Names(plist_dict_get_item(At(sms, 1), ZV_KEY_MESSAGE_ATTACHMENTS)),
              (std::vector<std::string>{"IMG_0042 (2).jpg", unnamed, "gone.png"}));
    plist_t imessages = plist_dict_get_item(ChatWithId(chats.get(), 2), ZV_KEY_CHAT_MESSAGES);
    ASSERT_EQ(Count(imessages), 1u);
    EXPECT_EQ(Names(plist_dict_get_item(At(imessages, 0), ZV_KEY_MESSAGE_ATTACHMENTS)),
              std::vector<std::string>{"IMG_0100.JPG"});
}

// Two tests in two formats make four runs. A further TEST_P on this fixture is picked up here
// without any change.
INSTANTIATE_TEST_SUITE_P(Manifests, MessagesInBothFormats, ::testing::Values(Format::Mbdb, Format::Db));

// Devices of iOS 5 group messages with msg_group and keep iMessages in
// madrid_* columns; their rows may still sit in the write-ahead log.
TEST(SmsKind, Ios5MessageDatabasesGiveConversationsWithDirectionAndDates)
{
    SampleScan scan;
    scan.Database(sample::kAddressBookDb, [](sqlite3 *db) {
        sample::CreateAddressBookTables(db);
        Exec(db,
             "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Emma', 'Hartley');"
             "INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES (1, 1, 3, '415-555-0132');");
    });
    // These rows count seconds from 1970, not from 2001 like the rows of the current shape.
    const int64_t day = 1330560000;  // 2012-03-01 08:00:00 in Shanghai
    // The first callback fills the database file, the second adds a row that stays in the
    // write-ahead log. A reader that ignored the log would find one message in chat 2 where two
    // are expected.
    ASSERT_TRUE(sample::AddWalDatabase(
        scan.builder, sample::kSmsDb.domain, sample::kSmsDb.path,
        [&](sqlite3 *db) {
            sample::CreateIos5SmsTables(db);
            sample::InsertIos5Message(db, {1, "+14155550132", "sms in", day, false, false, {}});
            sample::InsertIos5Message(db, {1, "+14155550132", "sms out", day + 60, true, false, {}});
            sample::InsertIos5Message(db, {2, "friend@example.com", "imessage in", day + 30, false, true, {}});
            // The trailing list holds the members of the conversation. Two of them make chat 3 a
            // group, while the empty list of the other rows leaves chat 1 a plain chat.
            sample::InsertIos5Message(
                db, {3, "+14155550132", "to both", day + 90, false, false, {"+14155550132", "+16505550101"}});
        },
        [&](sqlite3 *db) {
            sample::InsertIos5Message(db,
                                      {2, "friend@example.com", "imessage out, in the log", day + 120, true, true, {}});
        }));
    Tree chats = scan.Extract(KindMessages);
    ASSERT_EQ(Count(chats.get()), 3u);

    plist_t emma = ChatWithId(chats.get(), 1);
    EXPECT_EQ(Str(emma, ZV_KEY_CHAT_PHONE), "+14155550132");
    EXPECT_EQ(Str(emma, ZV_KEY_CHAT_ANOTHER), "Emma Hartley");
    plist_t sms = plist_dict_get_item(emma, ZV_KEY_CHAT_MESSAGES);
    EXPECT_EQ(Texts(sms, ZV_KEY_MESSAGE_TEXT), (std::vector<std::string>{"sms in", "sms out"}));
    EXPECT_EQ(Texts(sms, ZV_KEY_MESSAGE_DATE), (std::vector<std::string>{"2012-03-01 08:00:00", "2012-03-01 08:01:00"}));
    EXPECT_EQ(Texts(sms, ZV_KEY_MESSAGE_SERVICE), (std::vector<std::string>{"SMS", "SMS"}));
    EXPECT_EQ(UInt(At(sms, 0), ZV_KEY_MESSAGE_TYPE), 0u);
    EXPECT_EQ(UInt(At(sms, 1), ZV_KEY_MESSAGE_TYPE), 1u);

    plist_t friendChat = ChatWithId(chats.get(), 2);
    plist_t imessages = plist_dict_get_item(friendChat, ZV_KEY_CHAT_MESSAGES);
    // The row from the file and the row from the log must form one conversation in date order, at
    // +30 and +120 seconds.
    EXPECT_EQ(Texts(imessages, ZV_KEY_MESSAGE_TEXT),
              (std::vector<std::string>{"imessage in", "imessage out, in the log"}));
    EXPECT_EQ(Texts(imessages, ZV_KEY_MESSAGE_DATE),
              (std::vector<std::string>{"2012-03-01 08:00:30", "2012-03-01 08:02:00"}));
    EXPECT_EQ(Texts(imessages, ZV_KEY_MESSAGE_SERVICE), (std::vector<std::string>{"iMessage", "iMessage"}));
    EXPECT_EQ(Texts(imessages, ZV_KEY_MESSAGE_SENDER), (std::vector<std::string>{"friend@example.com", ""}));
    EXPECT_EQ(UInt(At(imessages, 1), ZV_KEY_MESSAGE_TYPE), 1u);

    EXPECT_EQ(Str(ChatWithId(chats.get(), 3), ZV_KEY_CHAT_GROUP), "YES");
    EXPECT_EQ(Str(ChatWithId(chats.get(), 1), ZV_KEY_CHAT_GROUP), "NO");
}

// Three different files are all called IMG_0001.JPG in the backup and were all sent as photo.jpg.
// The name from the message wins over the stored one, and numbering then keeps them apart:
// "photo.jpg", "photo (2).jpg", "photo (3).jpg".
TEST(SmsAttachmentKind, ClashingNamesAreNumberedAndTiedToTheirMessageAndChat)
{
    SampleScan scan;
    const std::string jpeg = sample::MakeJpeg(16, 16, 2);
    const std::string base = "Library/SMS/Attachments/ab/12/";
    for (const char *folder : {"A/", "B/", "C/"})
        scan.builder.AddFile("MediaDomain", base + folder + "IMG_0001.JPG", jpeg);
    scan.builder.AddFile("MediaDomain", base + "D/notes", "text");
    scan.Database(sample::kSmsDb, [&](sqlite3 *db) {
        sample::CreateSmsTables(db);
        // The ids come back in the order of the messages: ids[0] and ids[1] lie in chat 5, ids[2]
        // in chat 6. The chat ids expected below follow from this.
        const auto ids = sample::InsertModernMessages(db,
                                                      {{5, "+14155550132", "\xEF\xBF\xBC", false, 600000000, false},
                                                       {5, "+14155550132", "two more", false, 600000060, true},
                                                       {6, "+16505550101", "plain", false, 600000090, false}});
        sample::InsertAttachment(db, ids[0], "~/" + base + "A/IMG_0001.JPG", "image/jpeg", "photo.jpg");
        sample::InsertAttachment(db, ids[1], "~/" + base + "B/IMG_0001.JPG", "image/jpeg", "photo.jpg");
        sample::InsertAttachment(db, ids[1], "~/" + base + "C/IMG_0001.JPG", "image/jpeg", "photo.jpg");
        // Stored under the device's full home path, sent under a name that
        // must not lead out of the folder it is saved into.
        sample::InsertAttachment(db, ids[2], "/var/mobile/" + base + "D/notes", "text/plain", "../notes");
    });
    Tree list = scan.Extract(KindMessageAttachments);
    // "../notes" must come out as "notes", since only the last part of a sent name may be used as
    // a file name.
    EXPECT_EQ(Texts(list.get(), ZV_KEY_ATTACHMENT_FILE_NAME),
              (std::vector<std::string>{"photo.jpg", "photo (2).jpg", "photo (3).jpg", "notes"}));
    std::vector<uint64_t> chatIds;
    for (uint32_t i = 0; i < Count(list.get()); ++i)
        chatIds.push_back(UInt(At(list.get(), i), ZV_KEY_ATTACHMENT_CHAT_ID).value_or(0));
    EXPECT_EQ(chatIds, (std::vector<uint64_t>{5, 5, 5, 6}));

    // The messages name the same files.
    Tree chats = scan.Extract(KindMessages);
    // The numbers have to be the same in both kinds, even though each is extracted by a call of
    // its own. The second message therefore starts at "photo (2).jpg", not at "photo.jpg".
    plist_t messages = plist_dict_get_item(ChatWithId(chats.get(), 5), ZV_KEY_CHAT_MESSAGES);
    ASSERT_EQ(Count(messages), 2u);
    EXPECT_EQ(Names(plist_dict_get_item(At(messages, 0), ZV_KEY_MESSAGE_ATTACHMENTS)),
              std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(Str(At(messages, 0), ZV_KEY_MESSAGE_TEXT), "\xEF\xBF\xBC");  // the device's placeholder, shown by the program
    EXPECT_EQ(Names(plist_dict_get_item(At(messages, 1), ZV_KEY_MESSAGE_ATTACHMENTS)),
              (std::vector<std::string>{"photo (2).jpg", "photo (3).jpg"}));
    plist_t plain = plist_dict_get_item(ChatWithId(chats.get(), 6), ZV_KEY_CHAT_MESSAGES);
    EXPECT_EQ(Names(plist_dict_get_item(At(plain, 0), ZV_KEY_MESSAGE_ATTACHMENTS)), std::vector<std::string>{"notes"});
}

// ---- conversations in pieces -------------------------------------------------

namespace {

// Turns a tree into text so that two trees can be compared in full, including the order of their
// keys. The buffer comes from libplist and is freed here; if there is none, the result is empty.
std::string Xml(plist_t node)
{
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    std::string out = xml ? std::string(xml, length) : std::string();
    std::free(xml);
    return out;
}

// Joins pieces by the interface's rule alone: a dictionary with "continued"
// goes on in the next one, whatever the ids.
Tree JoinPieces(const std::vector<Tree> &pieces)
{
    // Two things outlive a single piece: joined, the finished conversations, and messages, the
    // conversation still open. For instance 5000 messages may arrive as 4096 marked "continued"
    // and then 904 without the mark; only the second dictionary closes the conversation and
    // supplies its header.
    Tree joined(plist_new_array());
    Tree messages;  // the conversation's parts so far
    for (const Tree &piece : pieces) {
        for (uint32_t i = 0; i < Count(piece.get()); ++i) {
            plist_t dict = At(piece.get(), i);
            plist_t part = plist_dict_get_item(dict, ZV_KEY_CHAT_MESSAGES);
            if (part) {
                // Created only when a part really has messages. A conversation without any must
                // end up with no message key, or its XML would differ from the whole list.
                if (!messages)
                    messages.reset(plist_new_array());
                // Copied because the nodes belong to the piece, and a libplist node can have only
                // one parent.
                for (uint32_t m = 0; m < Count(part); ++m)
                    plist_array_append_item(messages.get(), plist_copy(At(part, m)));
            }
            if (plist_dict_get_item(dict, ZV_KEY_CHAT_CONTINUED))
                continue;
            plist_t chat = plist_new_dict();
            // The keys are set in the order id, phone, name, messages, group, the same order the
            // whole list uses. The XML keeps that order, so moving one of these steps would break
            // the comparison with the whole list.
            for (const char *key : {ZV_KEY_CHAT_ID, ZV_KEY_CHAT_PHONE, ZV_KEY_CHAT_ANOTHER})
                if (plist_t value = plist_dict_get_item(dict, key))
                    plist_dict_set_item(chat, key, plist_copy(value));
            // release() passes the array to the dictionary and leaves messages empty, so the next
            // conversation starts afresh.
            if (messages)
                plist_dict_set_item(chat, ZV_KEY_CHAT_MESSAGES, messages.release());
            if (plist_t value = plist_dict_get_item(dict, ZV_KEY_CHAT_GROUP))
                plist_dict_set_item(chat, ZV_KEY_CHAT_GROUP, plist_copy(value));
            plist_array_append_item(joined.get(), chat);
        }
    }
    // Messages left over here mean that the last dictionary was still marked "continued".
    EXPECT_FALSE(messages) << "the last conversation never ended";
    return joined;
}

// (id, number of messages) of each conversation in order.
std::vector<std::pair<uint64_t, uint32_t>> Outline(plist_t chats)
{
    std::vector<std::pair<uint64_t, uint32_t>> out;
    // A conversation without a message key is recorded with 0 messages. Repeated ids stay separate
    // entries, so conversations wrongly joined across databases would show.
    for (uint32_t i = 0; i < Count(chats); ++i)
        out.emplace_back(UInt(At(chats, i), ZV_KEY_CHAT_ID).value_or(0),
                         Count(plist_dict_get_item(At(chats, i), ZV_KEY_CHAT_MESSAGES)));
    return out;
}

// Overwrites a leaf page of the message table, three quarters into it (in
// the second conversation), as a failing disk would: reading stops with an
// error once it gets there.
void DamageMessageTable(std::string &database)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // SQLite frees this buffer itself when the connection closes, which requires memory from its
    // own allocator. Working on a copy also leaves the caller's string untouched until the page
    // has been chosen.
    auto *bytes = static_cast<unsigned char *>(sqlite3_malloc64(database.size()));
    std::memcpy(bytes, database.data(), database.size());
    ASSERT_EQ(sqlite3_deserialize(db, "main", bytes, sqlite3_int64(database.size()), sqlite3_int64(database.size()),
                                  SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY),
              SQLITE_OK);
    std::vector<int64_t> pages;
    int64_t pageSize = 0;
    sqlite3_stmt *st = nullptr;
    // dbstat lists the pages of each table; SQLite has to be built with it. If the statement can't
    // be prepared, st is null, pages stays empty and the size assertion below fails.
    sqlite3_prepare_v2(db, "select pageno from dbstat where name = 'message' and pagetype = 'leaf' order by pageno", -1,
                       &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "pragma page_size", -1, &st, nullptr);
    if (st && sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // A failed ASSERT leaves only this helper, and the calling test continues. Requiring more than
    // eight leaf pages makes sure that three quarters into the table is a point well past its
    // start.
    ASSERT_GT(pages.size(), 8u);
    ASSERT_GT(pageSize, 0);
    // Page numbers start at 1, so page 10 of 4096 bytes begins at byte 36864. With 12 leaf pages
    // the index is 12 * 3 / 4 = 9, the tenth page.
    const size_t at = size_t(pages[pages.size() * 3 / 4] - 1) * size_t(pageSize);
    ASSERT_LE(at + size_t(pageSize), database.size());
    // The first byte of a leaf page tells SQLite its type, and 0xA5 is no valid type, so reaching
    // this page gives an error instead of odd rows.
    std::memset(&database[at], 0xA5, size_t(pageSize));
}

// Looks the kind up in the list of read problems; a kind without an entry counts as ReadComplete.
// The tests call it after the reading they ask about.
uint64_t ProblemOf(SampleScan &scan, int32_t kind)
{
    Tree problems = scan.Extract(KindReadProblems);
    for (uint32_t i = 0; i < Count(problems.get()); ++i)
        if (UInt(At(problems.get(), i), ZV_KEY_PROBLEM_KIND) == uint64_t(kind))
            return UInt(At(problems.get(), i), ZV_KEY_PROBLEM_PROBLEM).value_or(0);
    return ReadComplete;
}

}  // namespace

// Long conversations cut into bounded pieces join to exactly the whole
// list: same conversations in the same places (those without messages
// too), same messages in the same order, the same header; ids that repeat
// in a second database are not joined.
TEST(SmsKind, PiecesJoinToTheWholeList)
{
    SampleScan scan;
    sample::AddConversationsInTwoDatabases(scan.builder, 10000);
    Tree whole = scan.Extract(KindMessages);
    // Id 2 occurs twice, with 5000 messages in the first database and 2 in the second, and must
    // stay two conversations. The total is 10003 messages.
    const std::vector<std::pair<uint64_t, uint32_t>> outline = {{1, 5000}, {2, 5000}, {2, 2}, {3, 0}, {4, 1}, {7, 0}};
    EXPECT_EQ(Outline(whole.get()), outline);

    int32_t read = 0;
    std::vector<Tree> pieces = scan.ExtractInPieces(KindMessages, &read);
    EXPECT_EQ(read, 1);
    // With at most 4096 messages to a piece, two pieces hold no more than 8192, so 10003 need at
    // least three.
    ASSERT_GE(pieces.size(), 3u);
    size_t cuts = 0;
    for (const Tree &piece : pieces) {
        uint32_t messages = 0;
        for (uint32_t i = 0; i < Count(piece.get()); ++i) {
            plist_t dict = At(piece.get(), i);
            messages += Count(plist_dict_get_item(dict, ZV_KEY_CHAT_MESSAGES));
            if (plist_dict_get_item(dict, ZV_KEY_CHAT_CONTINUED)) {
                ++cuts;
                // An unfinished part has only its id, its messages and the mark. The phone, name
                // and group flag come with the last part, which is why JoinPieces takes the header
                // from there.
                EXPECT_EQ(Keys(dict),
                          (std::vector<std::string>{ZV_KEY_CHAT_ID, ZV_KEY_CHAT_MESSAGES, ZV_KEY_CHAT_CONTINUED}));
            }
        }
        // The limit applies to the whole piece, summed over the conversations in it, not to each
        // conversation.
        EXPECT_LE(messages, 4096u);
    }
    // Each of the two conversations of 5000 is longer than one piece and so must be cut at least
    // once.
    EXPECT_GE(cuts, 2u);
    Tree joined = JoinPieces(pieces);
    EXPECT_EQ(Outline(joined.get()), outline);
    // Compared inside EXPECT_TRUE so that a failure doesn't print two lists of 10003 messages.
    EXPECT_TRUE(Xml(joined.get()) == Xml(whole.get()));
    EXPECT_EQ(ProblemOf(scan, KindMessages), uint64_t(ReadComplete));

    // Every other kind comes as one piece: the whole list.
    pieces = scan.ExtractInPieces(KindContacts, &read);
    EXPECT_EQ(read, 1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(Count(pieces[0].get()), 2u);
    EXPECT_TRUE(Xml(pieces[0].get()) == Xml(scan.Extract(KindContacts).get()));
    // A request that yields nothing is told from a successful one by read being 0 along with the
    // empty result.
    EXPECT_TRUE(scan.ExtractInPieces(11, &read).empty());
    EXPECT_EQ(read, 0);
}

// A database damaged part way: the whole list leaves it out, pieces keep
// what was read before the damage; either way the category is marked.
TEST(SmsKind, DatabaseDamagedPartWayIsMarked)
{
    SampleScan scan;
    sample::AddConversationsInTwoDatabases(scan.builder, 10000);
    sample::FileEntry *sms = scan.builder.Find(sample::kSmsDb.domain, sample::kSmsDb.path);
    ASSERT_NE(sms, nullptr);
    // Changes the contents held by the builder, so it has to happen before the first extraction.
    DamageMessageTable(sms->contents);

    Tree whole = scan.Extract(KindMessages);
    const std::vector<std::pair<uint64_t, uint32_t>> copy = {{2, 2}, {3, 0}, {4, 1}, {7, 0}};
    // Neither conversation of the damaged database appears, not even the first, which lies wholly
    // before the damage.
    EXPECT_EQ(Outline(whole.get()), copy);
    EXPECT_EQ(ProblemOf(scan, KindMessages), uint64_t(ReadDamaged));

    int32_t read = 0;
    Tree joined = JoinPieces(scan.ExtractInPieces(KindMessages, &read));
    // Reading in pieces still reports success here. The damage can be learned only from the list
    // of read problems, so a caller has to ask for that as well.
    EXPECT_EQ(read, 1);
    EXPECT_EQ(ProblemOf(scan, KindMessages), uint64_t(ReadDamaged));
    // The damaged database's conversation read before the damage, with its
    // header; then the copy as it is.
    std::vector<std::pair<uint64_t, uint32_t>> outline = {{1, 5000}};
    outline.insert(outline.end(), copy.begin(), copy.end());
    // The entry after {1, 5000} is the copy's {2, 2}. Messages read from the damaged conversation
    // 2 must neither stand as an entry of their own nor be added to the copy's conversation with
    // the same id.
    EXPECT_EQ(Outline(joined.get()), outline);
    // The header arrives with a conversation's last part, so its presence shows that conversation
    // 1 was properly ended before the damage stopped the reading.
    EXPECT_EQ(Str(At(joined.get(), 0), ZV_KEY_CHAT_GROUP), "NO");
    EXPECT_FALSE(Str(At(joined.get(), 0), ZV_KEY_CHAT_PHONE).value_or("").empty());
}
