// Backups of current devices through the C interface: Manifest.db, the
// databases that moved or changed shape, and the same keys and text forms
// as the older backups give.
#include "DeviceContent.h"
#include "KindsTestSupport.h"
#include "ModernContent.h"
#include "ModernEncoders.h"
#include "ModernShapes.h"

#include <map>

using namespace kindtest;
using sample::Exec;

namespace {

using Format = sample::BackupBuilder::ManifestFormat;

// A backup of a current device: the Manifest.db layout.
class CurrentScan : public SampleScan {
public:
    // The base class owns the builder, so the format is set here, before a test adds its first
    // file. Tests that build their backups by hand, as the first one does, don't go through this
    // class.
    CurrentScan() { builder.format = Format::Db; }
};

// Collects one key's text from each item of a list, in list order, so a single comparison checks
// content, order and length together. An item without the key gives "<missing>", which keeps an
// absent key apart from one that holds an empty string.
std::vector<std::string> Texts(plist_t list, const char *key)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < Count(list); ++i)
        out.push_back(Str(At(list, i), key).value_or("<missing>"));
    return out;
}

}  // namespace

// The demo backups of a current and of an older device, listed together and
// scanned in the program's order: every category is full in both, with the
// same keys.
TEST(CurrentDevices, CurrentAndOlderBackupsGiveFullListsSideBySide)
{
    TempRoot root;
    sample::BackupBuilder older(root.path() + "older");
    sample::AddDemoContent(older);
    ASSERT_TRUE(older.Write());
    sample::BackupBuilder current(root.path() + "current");
    current.facts.deviceName = std::string("Current iPhone");
    sample::AddModernDemoContent(current);
    ASSERT_TRUE(current.Write());
    sample::BackupBuilder locked(root.path() + "locked");
    // No unlock is asked for on this entry, so each kind below must count zero items although the
    // backup was given the same demo content as the current one.
    locked.facts.isEncrypted = true;
    sample::AddModernDemoContent(locked);
    ASSERT_TRUE(locked.Write());

    DataRecoveryService *service = CreateDataRecoveryService();
    BackupEntry *list = nullptr;
    {
        // The root variable is set just for the listing. The extractions below run after this
        // block has ended, so they have to find their files through the entries and not through
        // the environment.
        ScopedEnv env("RESTAVIO_BACKUP_ROOT", root.path().c_str());
        list = service->ListBackups();
    }
    // Entries are looked up by folder, so the checks don't depend on the order in which the
    // backups are listed.
    std::map<std::string, BackupEntry *> entries;
    for (BackupEntry *e = list; e; e = e->next)
        entries[e->folder] = e;
    // This has to come before the lookups below: operator[] adds a null entry for an unknown
    // folder, which would change the size. The assertion after the lookups then catches such a
    // null.
    ASSERT_EQ(entries.size(), 3u);
    BackupEntry *oldEntry = entries[older.folder()];
    BackupEntry *newEntry = entries[current.folder()];
    BackupEntry *lockedEntry = entries[locked.folder()];
    ASSERT_TRUE(oldEntry && newEntry && lockedEntry);
    EXPECT_STREQ(newEntry->deviceName, "Current iPhone");
    EXPECT_EQ(lockedEntry->isEncrypted, 1);

    const sample::ModernDemoCounts n;
    // The figures for the older backup are written out, while those for the current one come from
    // the counts the content builder publishes. Safari is one list made of two sources: the four
    // history items and two bookmarks checked further down make its count 6. The loop reads this
    // table with at(), which throws for a kind without a row, so a kind added there needs a row
    // here as well.
    const std::map<int32_t, std::pair<uint32_t, uint32_t>> expected = {
        // kind: {older, current}
        {KindCallHistory, {24, uint32_t(n.calls)}},    {KindContacts, {13, uint32_t(n.contacts)}},
        {KindMessages, {7, uint32_t(n.chats)}},        {KindMessageAttachments, {5, uint32_t(n.attachments)}},
        {KindNotes, {8, uint32_t(n.notes)}},           {KindSafari, {16, uint32_t(n.historyItems + n.bookmarks)}},
        {KindCalendar, {6, uint32_t(n.events)}},       {KindReminders, {5, uint32_t(n.reminders)}},
        {KindVoiceMemos, {4, uint32_t(n.recordings)}}, {KindCameraRoll, {14, uint32_t(n.cameraRoll)}},
        {KindPhotos, {6, uint32_t(n.otherPhotos)}},
    };
    std::map<int32_t, Tree> now;
    // All three entries are read in turn for each kind through the same service, so anything
    // carried over from one backup to another would show up as a wrong count.
    for (int32_t kind : {0, 4, 5, 6, 7, 1, 2, 3, 8, 9, 10}) {
        Tree before(service->ExtractKind(oldEntry, kind));
        Tree after(service->ExtractKind(newEntry, kind));
        Tree none(service->ExtractKind(lockedEntry, kind));
        EXPECT_EQ(Count(before.get()), expected.at(kind).first) << "older, kind " << kind;
        EXPECT_EQ(Count(after.get()), expected.at(kind).second) << "current, kind " << kind;
        EXPECT_EQ(Count(none.get()), 0u) << "encrypted, kind " << kind;
        // At(..., 0) needs an item on both sides, so the keys are compared only when neither list
        // is empty. The first item stands for its list, and the comparison covers the order of the
        // keys as well as their names.
        if (Count(before.get()) && Count(after.get())) {
            EXPECT_EQ(Keys(At(before.get(), 0)), Keys(At(after.get(), 0))) << "kind " << kind;
        }
        // The map keeps the trees alive after the loop. The plist_t values taken from it below are
        // borrowed from these trees and must not be freed separately.
        now[kind] = std::move(after);
    }

    // Messages: nanosecond dates, texts kept only in the archived body, and
    // the partner named from a contact that is only in the address book's log.
    plist_t chats = now[KindMessages].get();
    EXPECT_EQ(Texts(chats, ZV_KEY_CHAT_PHONE),
              (std::vector<std::string>{"+14155550101", "ann@example.com", "+447700900123"}));
    // The second partner has no known name and must give an empty string: an absent key would read
    // "<missing>" here.
    EXPECT_EQ(Texts(chats, ZV_KEY_CHAT_ANOTHER), (std::vector<std::string>{"Ann Lee", "", "Chlo\xC3\xA9 Martin"}));
    plist_t first = plist_dict_get_item(At(chats, 0), ZV_KEY_CHAT_MESSAGES);
    ASSERT_EQ(Count(first), 4u);
    // Expected date texts run eight hours ahead of UTC, so this message was sent at 01:00:00 UTC.
    // The later tests show the same shift: a stored date of 0 seconds since 2001 reads 2001-01-01
    // 08:00:00.
    EXPECT_EQ(Str(At(first, 0), ZV_KEY_MESSAGE_DATE), "2023-10-01 09:00:00");
    EXPECT_EQ(Str(At(first, 2), ZV_KEY_MESSAGE_TEXT), "Great, I'll bring the frisbee");
    EXPECT_EQ(Str(At(first, 1), ZV_KEY_MESSAGE_TEXT), "Yes \xE2\x80\x94 10am at the park \xF0\x9F\x8C\xB3");
    EXPECT_EQ(UInt(At(first, 1), ZV_KEY_MESSAGE_TYPE), 1u);
    EXPECT_EQ(Str(At(plist_dict_get_item(At(chats, 1), ZV_KEY_CHAT_MESSAGES), 1), ZV_KEY_MESSAGE_TEXT),
              "Thanks, they look amazing");

    // Calls: the older database first, then the store without the shared call.
    plist_t calls = now[KindCallHistory].get();
    // The first two calls are from the older database and the other four from the store. The first
    // and third have the same digits but are different calls, so both stay, each with its address
    // written as its own database has it.
    EXPECT_EQ(Texts(calls, ZV_KEY_CALL_ADDRESS),
              (std::vector<std::string>{"+1 415-555-0101", "+14155550123", "+14155550101", "+447700900123",
                                        "+14155550199", "ann@example.com"}));
    EXPECT_EQ(Texts(calls, ZV_KEY_CALL_TYPE),
              (std::vector<std::string>{"Incoming", "Outgoing", "Outgoing", "Incoming", "Missed", "Outgoing"}));
    plist_t store = At(calls, 2);
    EXPECT_EQ(Str(store, ZV_KEY_CALL_NAME), "Ann Lee");
    EXPECT_EQ(Str(store, ZV_KEY_CALL_DATE), "2023-10-02 09:00:00");
    EXPECT_EQ(Str(store, ZV_KEY_CALL_DURATION), "00:02:05");
    EXPECT_EQ(Str(store, ZV_KEY_CALL_COUNTRY_CODE), "us");
    // The key is present with an empty value. Str gives no value for an absent key, and that would
    // not equal "".
    EXPECT_EQ(Str(store, ZV_KEY_CALL_NETWORK_CODE), "");
    EXPECT_EQ(Str(At(calls, 3), ZV_KEY_CALL_NAME), "Chlo\xC3\xA9 Martin");
    EXPECT_EQ(Str(At(calls, 5), ZV_KEY_CALL_NAME), "Ann Lee");       // the store's own name
    EXPECT_EQ(Str(At(calls, 5), ZV_KEY_CALL_DURATION), "00:10:01");  // rounded, not cut

    // Notes: escaped HTML with line breaks, the log's notes, a locked note.
    plist_t notes = now[KindNotes].get();
    EXPECT_EQ(Texts(notes, ZV_KEY_NOTE_TITLE),
              (std::vector<std::string>{"Groceries", "Trip <Lisbon> & Porto", "Ideas", "Bank codes"}));
    // Each line break of the note becomes "<br>" followed by a newline, and the title line stays
    // as the first line of the body.
    EXPECT_EQ(Str(At(notes, 0), ZV_KEY_NOTE_BODY), "Groceries<br>\nmilk<br>\neggs<br>\nbread");
    EXPECT_EQ(Str(At(notes, 0), ZV_KEY_NOTE_CREATE_DATE), "2023-10-03 15:33:20");
    EXPECT_EQ(Str(At(notes, 0), ZV_KEY_NOTE_MODIFY_DATE), "2023-10-03 15:41:40");
    // Escaping applies to the body alone: the same first line appears with plain < > & in the
    // title list above, and as &lt; &gt; &amp; here. An empty line in the note still gives its own
    // "<br>".
    EXPECT_EQ(Str(At(notes, 1), ZV_KEY_NOTE_BODY),
              "Trip &lt;Lisbon&gt; &amp; Porto<br>\n<br>\nFlights: 7:40 \xE2\x86\x92 9:55<br>\n&quot;window seat&quot;");
    // A locked note is listed with its title and the locked mark, but with an empty body, so the
    // user can see that it exists.
    EXPECT_EQ(Str(At(notes, 3), ZV_KEY_NOTE_BODY), "");
    EXPECT_EQ(Texts(notes, ZV_KEY_NOTE_LOCKED), (std::vector<std::string>{"NO", "NO", "NO", "YES"}));

    // Safari: History.db items, newest visit first, then the bookmarks.
    plist_t safari = now[KindSafari].get();
    EXPECT_EQ(Texts(safari, ZV_KEY_SAFARI_TYPE),
              (std::vector<std::string>{"history", "history", "history", "history", "bookmark", "bookmark"}));
    plist_t visited = At(safari, 0);
    EXPECT_EQ(Str(visited, ZV_KEY_SAFARI_URL), "https://www.example.com/");
    EXPECT_EQ(Str(visited, ZV_KEY_SAFARI_TITLE), "Example Domain");
    EXPECT_EQ(Str(visited, ZV_KEY_SAFARI_LAST_VISITED), "2023-10-03 09:41:40");
    EXPECT_EQ(UInt(visited, ZV_KEY_SAFARI_VISIT_COUNT), 2u);
    EXPECT_EQ(Str(At(safari, 1), ZV_KEY_SAFARI_TITLE), "Cart");  // the latest visit with a title
    EXPECT_EQ(Str(At(safari, 2), ZV_KEY_SAFARI_URL), "https://maps.example.net/?q=lisbon");
    // Here Str must give no value at all, unlike the unnamed chat partner above, whose name is an
    // empty string.
    EXPECT_FALSE(Str(At(safari, 2), ZV_KEY_SAFARI_TITLE));  // never had one

    // Reminders from the Reminders store, with the calendar keys.
    plist_t reminders = now[KindReminders].get();
    EXPECT_EQ(Texts(reminders, ZV_KEY_CALENDAR_TITLE),
              (std::vector<std::string>{"Call the dentist", "Buy milk", "Renew passport"}));
    EXPECT_EQ(Str(At(reminders, 0), ZV_KEY_CALENDAR_DESCRIPTION), "Ask about Friday");
    EXPECT_EQ(Str(At(reminders, 0), ZV_KEY_CALENDAR_START_DATE), "2023-10-03 12:26:40");
    EXPECT_EQ(Str(At(reminders, 0), ZV_KEY_CALENDAR_AREA), "Europe/Lisbon");
    EXPECT_EQ(UInt(At(reminders, 0), ZV_KEY_CALENDAR_TYPE), 0u);
    EXPECT_EQ(Texts(reminders, ZV_KEY_CALENDAR_STATUS),
              (std::vector<std::string>{"Uncompleted", "Completed", "Uncompleted"}));
    // A missing due date becomes an empty text. It must not turn into the date that a stored 0
    // would give.
    EXPECT_EQ(Str(At(reminders, 1), ZV_KEY_CALENDAR_START_DATE), "") << "no due date";
    EXPECT_EQ(Texts(now[KindCalendar].get(), ZV_KEY_CALENDAR_TITLE),
              (std::vector<std::string>{"Dentist", "Team review", "Holiday"}));

    // Voice memos with their audio files; media in two-character folders.
    plist_t memos = now[KindVoiceMemos].get();
    EXPECT_EQ(Texts(memos, ZV_KEY_MEMO_NAME), (std::vector<std::string>{"20231012 101010.m4a", "20231101 083000.m4a"}));
    EXPECT_EQ(Texts(memos, ZV_KEY_MEMO_DURATION), (std::vector<std::string>{"00:01:36", "00:30:00"}));
    // The date is not read off the file name: the name says 12 October 10:10:10, while the
    // expected text is 18:10:10 on the 13th, which is 10:10:10 UTC.
    EXPECT_EQ(Str(At(memos, 0), ZV_KEY_MEMO_DATE), "2023-10-13 18:10:10");
    const std::string audio = sample::StoredNameOf("MediaDomain", "Media/Recordings/20231012 101010.m4a");
    // A stored file lies in a folder named after the first two characters of its stored name, so a
    // name beginning with "ab" is found under "ab/". The path handed out is the full one, starting
    // with the backup's folder.
    EXPECT_EQ(Str(At(memos, 0), ZV_KEY_FILE_PATH), current.folder() + audio.substr(0, 2) + "/" + audio);
    EXPECT_GT(UInt(At(memos, 0), ZV_KEY_FILE_SIZE).value_or(0), 0u);

    plist_t roll = now[KindCameraRoll].get();
    EXPECT_EQ(Texts(roll, ZV_KEY_PHOTO_FILE_NAME),
              (std::vector<std::string>{"IMG_0001.HEIC", "IMG_0002.HEIC", "IMG_0003.HEIC", "IMG_0004.JPG"}));
    EXPECT_EQ(Str(At(roll, 0), ZV_KEY_PHOTO_QUERY_PATH), "Media/DCIM/100APPLE/IMG_0001.HEIC");
    EXPECT_EQ(UInt(At(now[KindPhotos].get(), 0), ZV_KEY_PHOTO_TYPE), 0u);
    plist_t attachments = now[KindMessageAttachments].get();
    EXPECT_EQ(Texts(attachments, ZV_KEY_ATTACHMENT_FILE_NAME),
              (std::vector<std::string>{"IMG_2041.HEIC", "IMG_2042.JPG"}));

    // The list goes back to the service that made it, so it must be freed before the service is.
    // The trees in the map are destroyed after both, which means that an extracted tree has to own
    // its data.
    service->FreeBackupList(list);
    FreeiDeviceBackupService(service);
}

// Current message databases: dates in nanoseconds beside older second
// counts, and texts that are only in the archived body.
TEST(CurrentDevices, MessageTextsAndDatesInEveryShape)
{
    CurrentScan scan;
    scan.Database(sample::kSmsDb, [](sqlite3 *db) {
        sample::CreateSmsTables(db);
        // The chat has one handle, and every message below names that handle, so all six must end
        // up in this one chat.
        Exec(db,
             "INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100', 'iMessage');"
             "INSERT INTO chat (ROWID, guid) VALUES (1, 'c');"
             "INSERT INTO chat_handle_join VALUES (1, 1);");
        const std::string body = sample::EncodeAttributedBody("only in the body \xC3\xA9");
        struct Row {
            const char *guid;
            const char *text;
            std::string attributedBody;
            // One column holds two units, so the size of the number has to decide. 3600 is read as
            // seconds and gives 09:00:00, one hour after the 08:00:00 of a zero date. 7200 * 10^9
            // + 999999999 is read as nanoseconds and gives 10:00:00, because the fraction is cut
            // and not rounded up to 10:00:01.
            int64_t date;
        } rows[] = {
            {"a", "seconds", "", 3600},                                   // older count of seconds
            {"b", "nanoseconds", "", 7200LL * 1000000000LL + 999999999},  // fraction dropped
            {"c", nullptr, body, 10800LL * 1000000000LL},
            {"d", nullptr, "\x04\x0bstreamtyped garbage", 14400LL * 1000000000LL},
            {"e", nullptr, "", 18000LL * 1000000000LL},
            {"f", "text wins", sample::EncodeAttributedBody("not this"), 21600LL * 1000000000LL},
        };
        // The third to fifth rows have no text: one has a readable body, one has a body that
        // starts like an archive but can't be decoded, and one has nothing. The last row has both
        // forms, and there the text column must win over the body.
        for (const Row &r : rows) {
            sqlite3_stmt *st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db,
                                         "INSERT INTO message (guid, text, attributedBody, handle_id, date)"
                                         " VALUES (?1, ?2, ?3, 1, ?4)",
                                         -1, &st, nullptr),
                      SQLITE_OK);
            // SQLITE_STATIC makes SQLite use the caller's memory without copying it. That works
            // because the rows outlive the statement, which is finalized before the next turn of
            // the loop.
            sqlite3_bind_text(st, 1, r.guid, -1, SQLITE_STATIC);
            // A parameter that is not bound is NULL in SQLite, so skipping the call stores NULL
            // and not an empty text. The body below is handled the same way.
            if (r.text)
                sqlite3_bind_text(st, 2, r.text, -1, SQLITE_STATIC);
            if (!r.attributedBody.empty())
                sqlite3_bind_blob(st, 3, r.attributedBody.data(), static_cast<int>(r.attributedBody.size()),
                                  SQLITE_STATIC);
            sqlite3_bind_int64(st, 4, r.date);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
    });
    Tree chats = scan.Extract(KindMessages);
    ASSERT_EQ(Count(chats.get()), 1u);
    plist_t messages = plist_dict_get_item(At(chats.get(), 0), ZV_KEY_CHAT_MESSAGES);
    // Messages without readable text are still listed, with an empty string, so no message
    // silently drops out of the conversation.
    EXPECT_EQ(Texts(messages, ZV_KEY_MESSAGE_TEXT),
              (std::vector<std::string>{"seconds", "nanoseconds", "only in the body \xC3\xA9", "", "", "text wins"}));
    EXPECT_EQ(Texts(messages, ZV_KEY_MESSAGE_DATE),
              (std::vector<std::string>{"2001-01-01 09:00:00", "2001-01-01 10:00:00", "2001-01-01 11:00:00",
                                        "2001-01-01 12:00:00", "2001-01-01 13:00:00", "2001-01-01 14:00:00"}));
}

// When a device has both call logs, a call in both is listed once (from the
// older file); every row of one file is still listed.
TEST(CurrentDevices, CallsInBothLogsAreListedOnce)
{
    CurrentScan scan;
    const int64_t t = 700000000;  // seconds since 2001
    scan.Database(sample::kCallHistoryDb, [&](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        // The older database counts seconds from 1970 and the store counts from 2001. The two
        // epochs are 978307200 seconds apart, so 700000000 becomes 1678307200 for the same moment.
        const std::string unix = std::to_string(t + 978307200);
        // The first two rows are identical on purpose: a repeat inside one file is kept, and only
        // a call found again in the other file is left out. The expected types show flags 4 as
        // incoming and 5 as outgoing.
        Exec(db,
             "INSERT INTO call (address, date, duration, flags) VALUES"
             " ('(555) 010-0001', " +
                 unix + ", 10, 4), ('(555) 010-0001', " + unix +
                 ", 10, 4),"
                 " ('5550100002', " +
                 unix + ", 20, 5)");
    });
    scan.Database(sample::kCallHistoryStore, [&](sqlite3 *db) {
        sample::CreateCallRecordTables(db);
        // This matches the older row although it is 1.5 seconds later and the number has no
        // brackets, space or dash. The comparison therefore has to allow for a small time
        // difference and for different ways of writing a number.
        sample::InsertCallRecord(db, {"5550100001", double(t) + 1.5, 10, false, true, "us", ""});  // same call
        sample::InsertCallRecord(db, {"5550100001", double(t) + 5, 3, true, true, "us", ""});      // another one
        sample::InsertCallRecord(db, {"5550100002", double(t), 20, true, true, "us", ""});         // same call
        sample::InsertCallRecord(db, {"5550100003", double(t), 0, false, false, "us", ""});
    });
    Tree calls = scan.Extract(KindCallHistory);
    // Three rows come from the older file and two from the store. The store's first and third
    // records are left out as repeats, which leaves the call at t + 5 and the unanswered one.
    EXPECT_EQ(Texts(calls.get(), ZV_KEY_CALL_ADDRESS),
              (std::vector<std::string>{"(555) 010-0001", "(555) 010-0001", "5550100002", "5550100001", "5550100003"}));
    EXPECT_EQ(Texts(calls.get(), ZV_KEY_CALL_TYPE),
              (std::vector<std::string>{"Incoming", "Incoming", "Outgoing", "Outgoing", "Missed"}));
    // The duration of 3 seconds proves which of the two store records for this number was kept:
    // the repeat lasted 10 seconds.
    EXPECT_EQ(Str(At(calls.get(), 3), ZV_KEY_CALL_DURATION), "00:00:03");
}

// The store alone (no older call database) is enough; a store without the
// call table adds nothing and does no harm.
TEST(CurrentDevices, CallStoreAloneAndBrokenStores)
{
    {
        CurrentScan scan;
        scan.Database(sample::kCallHistoryStore, [](sqlite3 *db) {
            sample::CreateCallRecordTables(db);
            // A date of 0 is a real moment, the start of 2001, and must be shown as such and not
            // treated as missing.
            sample::InsertCallRecord(db, {"+15550100", 0, 59, false, true, "", ""});
        });
        Tree calls = scan.Extract(KindCallHistory);
        ASSERT_EQ(Count(calls.get()), 1u);
        EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_DATE), "2001-01-01 08:00:00");
        EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_DURATION), "00:00:59");
        EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_COUNTRY_CODE), "");
    }
    CurrentScan scan;
    // This is a valid database whose table name merely begins like that of the call table, so a
    // search by prefix would wrongly accept it.
    scan.Database(sample::kCallHistoryStore, [](sqlite3 *db) { Exec(db, "CREATE TABLE ZCALLRECORD_OTHER (x);"); });
    // The two files below fail as databases in different ways: one is a short text, the other has
    // the size of a whole page but no SQLite header.
    scan.builder.AddFile(sample::kNoteStore.domain, sample::kNoteStore.path, "not a database");
    scan.builder.AddFile(sample::kSafariHistoryDb.domain, sample::kSafariHistoryDb.path, std::string(4096, '\0'));
    // With no usable call log the result is null, while the unreadable notes and history files
    // below still give a list, though an empty one. Callers have to be ready for both.
    EXPECT_EQ(scan.Extract(KindCallHistory).get(), nullptr);
    Tree notes = scan.Extract(KindNotes);
    ASSERT_NE(notes.get(), nullptr);
    EXPECT_EQ(Count(notes.get()), 0u);
    Tree safari = scan.Extract(KindSafari);
    ASSERT_NE(safari.get(), nullptr);
    EXPECT_EQ(Count(safari.get()), 0u);
}

// iOS 14 and later have ZASSET instead of ZGENERICASSET; where both tables
// exist, the older one is the library's.
TEST(CurrentDevices, PhotoAssetTableOfEitherShape)
{
    for (bool both : {false, true}) {
        SCOPED_TRACE(both);
        CurrentScan scan;
        scan.Database(sample::kPhotosDb, [both](sqlite3 *db) {
            sample::CreateAssetTables(db);
            sample::InsertAsset(db, "DCIM/100APPLE", "IMG_0001.HEIC");
            sample::InsertAsset(db, "PhotoData/Sync/100SYNCD", "IMG_0002.JPG");
            // With both tables present, only this one row counts. The two rows already in the
            // newer table must not be merged in, although their picture files are in the backup.
            if (both) {
                Exec(db,
                     "CREATE TABLE ZGENERICASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY VARCHAR, ZFILENAME VARCHAR);"
                     "INSERT INTO ZGENERICASSET (ZDIRECTORY, ZFILENAME) VALUES ('DCIM/100APPLE', 'IMG_0003.JPG')");
            }
        });
        // All three pictures are stored in both rounds, so the results can differ only through the
        // table that is read. In the first round IMG_0003.JPG has a file but no row, and it must
        // not be listed.
        for (const char *file :
             {"DCIM/100APPLE/IMG_0001.HEIC", "PhotoData/Sync/100SYNCD/IMG_0002.JPG", "DCIM/100APPLE/IMG_0003.JPG"})
            scan.builder.AddFile("CameraRollDomain", std::string("Media/") + file, "picture bytes");
        Tree roll = scan.Extract(KindCameraRoll);
        Tree other = scan.Extract(KindPhotos);
        if (both) {
            EXPECT_EQ(Texts(roll.get(), ZV_KEY_PHOTO_FILE_NAME), std::vector<std::string>{"IMG_0003.JPG"});
            ASSERT_NE(other.get(), nullptr);
            EXPECT_EQ(Count(other.get()), 0u);
        } else {
            // The folder in the row decides the kind: DCIM goes to the camera roll, and the synced
            // folder under PhotoData goes to the other photos.
            EXPECT_EQ(Texts(roll.get(), ZV_KEY_PHOTO_FILE_NAME), std::vector<std::string>{"IMG_0001.HEIC"});
            EXPECT_EQ(Texts(other.get(), ZV_KEY_PHOTO_FILE_NAME), std::vector<std::string>{"IMG_0002.JPG"});
            EXPECT_EQ(UInt(At(roll.get(), 0), ZV_KEY_FILE_SIZE), 13u);
        }
    }
}

// Reminders stores of both layouts join the calendar's own reminders under
// kind 7 and never show among the events.
TEST(CurrentDevices, RemindersStoresBesideTheCalendar)
{
    CurrentScan scan;
    scan.Database(sample::kCalendarDb, [](sqlite3 *db) {
        sample::CreateCalendarTables(db);
        // The two items differ only in their title and calendar. The one in the "Reminders"
        // calendar must come out as a reminder and the other as an event.
        Exec(db,
             "INSERT INTO Calendar (ROWID, title) VALUES (1, 'Work'), (2, 'Reminders');"
             "INSERT INTO CalendarItem (summary, start_date, end_date, calendar_id) VALUES"
             " ('Standup', 0, 0, 1), ('Old task', 0, 0, 2)");
    });
    const std::string folder = sample::kReminderStoresFolder;
    // The date is in seconds since 2001, so 86400 is exactly one day and reads 2001-01-02 08:00:00
    // below.
    ASSERT_TRUE(scan.builder.AddDatabase("HomeDomain", folder + "Data-A.sqlite", [](sqlite3 *db) {
        sample::CreateReminderStoreTables(db);
        sample::InsertReminder(db, {"Water plants", "twice", "Home", 86400.0, true});
    }));
    ASSERT_TRUE(scan.builder.AddDatabase("HomeDomain", folder + "Data-B.sqlite", [](sqlite3 *db) {
        sample::CreateReminderStoreTables(db, true);
        sample::InsertReminder(db, {"Shared layout", "", "Reminders", std::nullopt, false});
    }));
    // Not a store: another folder, another extension.
    ASSERT_TRUE(scan.builder.AddDatabase("HomeDomain", folder + "Old/Data-C.sqlite", [](sqlite3 *db) {
        sample::CreateReminderStoreTables(db);
        sample::InsertReminder(db, {"Nested", "", "Reminders", std::nullopt, false});
    }));
    Tree reminders = scan.Extract(KindReminders);
    EXPECT_EQ(Texts(reminders.get(), ZV_KEY_CALENDAR_TITLE),
              (std::vector<std::string>{"Old task", "Water plants", "Shared layout"}));
    plist_t water = At(reminders.get(), 1);
    // The comparison covers the order of the keys too. A key without a value is still there with
    // an empty text, as the location shows below, so items from a store and from the calendar can
    // be read alike.
    EXPECT_EQ(Keys(water),
              (std::vector<std::string>{ZV_KEY_CALENDAR_TITLE, ZV_KEY_CALENDAR_TYPE, ZV_KEY_CALENDAR_LOCATION,
                                        ZV_KEY_CALENDAR_DESCRIPTION, ZV_KEY_CALENDAR_URL, ZV_KEY_CALENDAR_START_DATE,
                                        ZV_KEY_CALENDAR_END_DATE, ZV_KEY_CALENDAR_AREA, ZV_KEY_CALENDAR_ALL_DAY,
                                        ZV_KEY_CALENDAR_STATUS}));
    EXPECT_EQ(Str(water, ZV_KEY_CALENDAR_DESCRIPTION), "twice");
    EXPECT_EQ(Str(water, ZV_KEY_CALENDAR_START_DATE), "2001-01-02 08:00:00");
    EXPECT_EQ(Str(water, ZV_KEY_CALENDAR_STATUS), "Completed");
    EXPECT_EQ(Str(water, ZV_KEY_CALENDAR_ALL_DAY), "NO");
    EXPECT_EQ(Str(water, ZV_KEY_CALENDAR_LOCATION), "");
    EXPECT_EQ(Str(At(reminders.get(), 2), ZV_KEY_CALENDAR_START_DATE), "");
    EXPECT_EQ(Texts(scan.Extract(KindCalendar).get(), ZV_KEY_CALENDAR_TITLE), std::vector<std::string>{"Standup"});
}

// Cloud recordings keep a bare file name (or, on some systems, a full
// path); a memo whose audio is not in the backup is listed without a file.
// Later systems keep the database in the app's group container.
TEST(CurrentDevices, CloudRecordingsAndTheirAudio)
{
    CurrentScan scan;
    scan.Database(sample::kCloudRecordingsDb, [](sqlite3 *db) {
        sample::CreateCloudRecordingTables(db);
        sample::InsertCloudRecording(db, {"20240101 120000.m4a", 725846400, 3725.9, "New Year"});
        // The memo takes the last part of the path as its name, so this one is listed as
        // "missing.m4a". The next row's path ends in a slash and leaves no name, so that row gives
        // no memo.
        sample::InsertCloudRecording(db, {"/var/mobile/Media/Recordings/missing.m4a", 0, 1, ""});
        sample::InsertCloudRecording(db, {"/var/mobile/Media/Recordings/", 0, 1, ""});
    });
    const char group[] = "AppDomainGroup-group.com.apple.VoiceMemos.shared";
    ASSERT_TRUE(scan.builder.AddDatabase(group, "Recordings/CloudRecordings.db", [](sqlite3 *db) {
        sample::CreateCloudRecordingTables(db);
        sample::InsertCloudRecording(db, {"20240202 080000.m4a", 0, 2, ""});
    }));
    // Only the exact file name counts.
    ASSERT_TRUE(scan.builder.AddDatabase(group, "Recordings/OldCloudRecordings.db", [](sqlite3 *db) {
        sample::CreateCloudRecordingTables(db);
        sample::InsertCloudRecording(db, {"not listed.m4a", 0, 2, ""});
    }));
    scan.builder.AddFile("MediaDomain", "Media/Recordings/20240101 120000.m4a", "m4a bytes");
    scan.builder.AddFile(group, "Recordings/20240202 080000.m4a", "more m4a bytes");
    Tree memos = scan.Extract(KindVoiceMemos);
    EXPECT_EQ(Texts(memos.get(), ZV_KEY_MEMO_NAME),
              (std::vector<std::string>{"20240101 120000.m4a", "missing.m4a", "20240202 080000.m4a"}));
    // 3725.9 seconds round to 3726, which is 1 hour, 2 minutes and 6 seconds. Cutting the fraction
    // would give 01:02:05.
    EXPECT_EQ(Str(At(memos.get(), 0), ZV_KEY_MEMO_DURATION), "01:02:06");  // rounded
    EXPECT_EQ(Str(At(memos.get(), 0), ZV_KEY_MEMO_TITLE), "New Year");
    EXPECT_EQ(Str(At(memos.get(), 1), ZV_KEY_MEMO_TITLE), "");
    EXPECT_EQ(UInt(At(memos.get(), 0), ZV_KEY_FILE_SIZE), 9u);
    // When the audio is not in the backup, the path is empty and the size is 0, but both keys
    // remain. The caller can tell from them that there is nothing to open.
    EXPECT_EQ(Str(At(memos.get(), 1), ZV_KEY_FILE_PATH), "");
    EXPECT_EQ(UInt(At(memos.get(), 1), ZV_KEY_FILE_SIZE), 0u);
    // 14 is the length of "more m4a bytes", so this memo was matched with the audio stored in the
    // group's own domain.
    EXPECT_EQ(UInt(At(memos.get(), 2), ZV_KEY_FILE_SIZE), 14u);
}
