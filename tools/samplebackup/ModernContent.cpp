// The demo content of a current iPhone's backup. Counts match
// ModernDemoCounts; tests rely on them.
#include "ModernContent.h"

#include "ChatAppStores.h"
#include "DeviceDatabases.h"
#include "Images.h"
#include "ModernEncoders.h"
#include "ModernShapes.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace sample {

namespace {

// 2023-10-01 00:00:00 UTC, seconds after 2001-01-01 UTC.
constexpr double kOctober2023 = 717811200;
// Seconds from 1970 to 2001. Adding it turns a time counted from 2001 into Unix time: 717811200 +
// 978307200 = 1696118400, which is still 2023-10-01 00:00 UTC.
constexpr int64_t kAppleEpoch = 978307200;

// Adds a folder as a manifest entry only. The mode's type bits 0040000 make the Manifest.db writer
// store flag 2, and writeStoredFile is off because a folder has no contents to store.
void AddFolder(BackupBuilder &builder, const std::string &domain, const std::string &path)
{
    FileEntry e;
    e.domain = domain;
    e.path = path;
    e.mode = 0040755;
    e.writeStoredFile = false;
    builder.AddEntry(std::move(e));
}

// Callers that name a file .HEIC pass true and always get a picture to store: an empty result from
// MakeHeic is not passed on but replaced by a JPEG made from the same seed.
std::string Picture(bool heic, uint32_t seed)
{
    if (heic) {
        std::string bytes = MakeHeic(320, 240, seed);
        if (!bytes.empty())
            return bytes;
    }
    // Without an HEVC encoder the file keeps its name and holds a JPEG;
    // readers that go by content still show it.
    return MakeJpeg(320, 240, seed);
}

// Adds nine messages in three chats, which start a day apart (86400 seconds) from 01:00 UTC on 1
// October. The two rows with true after their text are those counted as messagesOnlyInBody. Any
// row added or removed here has to be matched in ModernDemoCounts.
void AddMessages(BackupBuilder &builder)
{
    const double t0 = kOctober2023 + 3600;
    builder.AddDatabase("HomeDomain", "Library/SMS/sms.db", [&](sqlite3 *db) {
        CreateSmsTables(db);
        std::vector<ModernMessage> messages = {
            {1, "+14155550101", "Hi! Are we still on for Saturday?", false, int64_t(t0), false},
            {1, "+14155550101", "Yes \xE2\x80\x94 10am at the park \xF0\x9F\x8C\xB3", false, int64_t(t0 + 60), true},
            {1, "+14155550101", "Great, I'll bring the frisbee", true, int64_t(t0 + 120), false},
            {1, "+14155550101", "See you!", false, int64_t(t0 + 180), true},
            {2, "ann@example.com", "Sent you the photos from the trip", false, int64_t(t0 + 86400), false},
            {2, "ann@example.com", "Thanks, they look amazing", true, int64_t(t0 + 86430), true},
            {2, "ann@example.com", "The one at the lighthouse is my favourite", false, int64_t(t0 + 86490), false},
            {3, "+447700900123", "Your parcel arrives tomorrow", false, int64_t(t0 + 172800), false, "SMS"},
            {3, "+447700900123", "Thank you", false, int64_t(t0 + 172810), true, "SMS"},
        };
        // Index 4 stands for the fifth row, the one about the trip photos. A row inserted above it
        // would move both attachments to another message.
        const std::vector<int64_t> ids = InsertModernMessages(db, messages);
        InsertAttachment(db, ids[4], "~/Library/SMS/Attachments/3f/15/6C1D0E2A-7F41-4B8E-9A51-2D3C4B5A6978/IMG_2041.HEIC",
                         "image/heic");
        InsertAttachment(db, ids[4], "~/Library/SMS/Attachments/9a/02/0B9E8D7C-6A5B-4C3D-8E2F-1A0B9C8D7E6F/IMG_2042.JPG",
                         "image/jpeg");
    });
    // The part after "~/" in the attachment row and the path here must stay identical, or the
    // message points to a picture that the backup doesn't hold.
    builder.AddFile("MediaDomain", "Library/SMS/Attachments/3f/15/6C1D0E2A-7F41-4B8E-9A51-2D3C4B5A6978/IMG_2041.HEIC",
                    Picture(true, 2041));
    builder.AddFile("MediaDomain", "Library/SMS/Attachments/9a/02/0B9E8D7C-6A5B-4C3D-8E2F-1A0B9C8D7E6F/IMG_2042.JPG",
                    MakeJpeg(320, 240, 2042));
}

// Adds one person with a single phone number. Name parts passed as "" are stored as NULL rather
// than as empty text, as for Ann Lee's organization. The literal 717811200 is the same moment as
// kOctober2023. Text goes through Quote because the statement is assembled as a string.
void AddPerson(sqlite3 *db, const std::string &first, const std::string &last, const std::string &organization,
               const std::string &label, const std::string &number)
{
    Exec(db,
         "INSERT INTO ABPerson (First, Last, Organization, Kind, CreationDate, StoreID) VALUES (" +
             (first.empty() ? std::string("NULL") : Quote(first)) + ", " +
             (last.empty() ? std::string("NULL") : Quote(last)) + ", " +
             (organization.empty() ? std::string("NULL") : Quote(organization)) +
             ", 0, 717811200, 1);"
             "INSERT OR IGNORE INTO ABMultiValueLabel (value) VALUES (" +
             Quote(label) +
             ");"
             "INSERT INTO ABMultiValue (record_id, property, identifier, label, value) VALUES ("
             "last_insert_rowid(), 3, 0, (SELECT rowid FROM ABMultiValueLabel WHERE value = " +
             Quote(label) + "), " + Quote(number) + ");");
}

void AddContacts(BackupBuilder &builder)
{
    // The newest contact exists only in the write-ahead log.
    AddWalDatabase(
        builder, "HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
        [](sqlite3 *db) {
            CreateAddressBookTables(db);
            // The numbers are written differently here than in messages and calls: "+1 (415)
            // 555-0101" is the "+14155550101" of the first chat. A reader finds the name only if
            // it ignores spaces and punctuation.
            AddPerson(db, "Ann", "Lee", "", "_$!<Mobile>!$_", "+1 (415) 555-0101");
            AddPerson(db, "Bob", "Stone", "Stone & Sons", "_$!<Work>!$_", "+1 415-555-0199");
        },
        [](sqlite3 *db) { AddPerson(db, "Chlo\xC3\xA9", "Martin", "", "_$!<Mobile>!$_", "+44 7700 900123"); });
}

// Builds both call databases. The current one has five calls and the older one two, of which one
// repeats a current call, so a reader that merges them properly ends with the six of
// ModernDemoCounts.
void AddCalls(BackupBuilder &builder)
{
    // 90000 seconds is 25 hours, so the first call is at 01:00 UTC on 2 October, and the others
    // follow 10000 seconds apart.
    const double t = kOctober2023 + 90000;
    builder.AddDatabase(kCallHistoryStore.domain, kCallHistoryStore.path, [&](sqlite3 *db) {
        CreateCallRecordTables(db);
        InsertCallRecord(db, {"+14155550101", t, 125.4, true, true, "us", ""});
        InsertCallRecord(db, {"+447700900123", t + 10000, 30, false, true, "gb", ""});
        InsertCallRecord(db, {"+14155550199", t + 20000, 0, false, false, "us", ""});
        InsertCallRecord(db, {"ann@example.com", t + 30000, 600.9, true, true, "us", "Ann Lee"});
        InsertCallRecord(db, {"+14155550101", t + 40000, 61, false, true, "us", ""});
    });
    // A device that came up from an older system still has the older call
    // database: one call is in both, one only there.
    builder.AddDatabase("HomeDomain", "Library/CallHistory/call_history.db", [&](sqlite3 *db) {
        CreateCallHistoryTables(db);
        // The older table counts from 1970, so the fifth call's time is converted: 717941200 +
        // 978307200 = 1696248400. Time and the duration of 61 agree in both databases, but the
        // number is punctuated differently, so comparing the raw text would miss the repeat.
        // Change one side only together with the other.
        const int64_t duplicate = static_cast<int64_t>(t + 40000) + kAppleEpoch;
        Exec(db,
             "INSERT INTO call (address, date, duration, flags, id, country_code, network_code, read) VALUES"
             " ('+1 415-555-0101', " +
                 std::to_string(duplicate) +
                 ", 61, 4, -1, '310', '410', 1),"
                 " ('+14155550123', 1696000000, 42, 5, -1, '310', '410', 1);");
    });
}

// The first function fills the database file itself and the second adds the rows that stay in its
// write-ahead log. A reader that ignores the log sees two of the four notes.
void AddNotes(BackupBuilder &builder)
{
    const double t = kOctober2023 + 200000;
    AddWalDatabase(
        builder, kNoteStore.domain, kNoteStore.path,
        [&](sqlite3 *db) {
            CreateNoteStoreTables(db);
            InsertNote(db, {"Groceries", "Groceries\nmilk\neggs\nbread", t, t + 500});
            // Angle brackets, an ampersand, quotes, an arrow and an empty line show whether an
            // export escapes text and keeps line breaks.
            InsertNote(db,
                       {"Trip <Lisbon> & Porto",
                        "Trip <Lisbon> & Porto\n\nFlights: 7:40 \xE2\x86\x92 9:55\n\"window seat\"", t + 1000, t + 1500});
        },
        [&](sqlite3 *db) {
            InsertNote(db, {"Ideas", "Ideas\nA garden bench", t + 2000, t + 2100});
            // The extra true marks this as the one locked note that ModernDemoCounts mentions.
            InsertNote(db, {"Bank codes", "Bank codes\n1234", t + 3000, t + 3000, true});
        });
}

// ROWIDs of calendars and the location are set by hand because the events refer to them by number:
// Dentist uses location 1 and calendar 1, Team review calendar 2. Times count from 2001. Holiday
// is the all-day case, with no time zone and an end 86400 seconds after its start.
void AddCalendar(BackupBuilder &builder)
{
    builder.AddDatabase("HomeDomain", "Library/Calendar/Calendar.sqlitedb", [](sqlite3 *db) {
        CreateCalendarTables(db);
        Exec(db,
             "INSERT INTO Calendar (ROWID, store_id, title, type) VALUES (1, 1, 'Home', 'local'), (2, 1, 'Work', 'local');"
             "INSERT INTO Location (ROWID, title) VALUES (1, 'Caf\xC3\xA9 Central');"
             "INSERT INTO CalendarItem (summary, location_id, description, start_date, start_tz, end_date, all_day,"
             " calendar_id, status, url, entity_type) VALUES"
             " ('Dentist', 1, 'Bring the card', 718000000, 'Europe/Lisbon', 718003600, 0, 1, 0, NULL, 2),"
             " ('Team review', NULL, NULL, 718100000, 'Europe/Lisbon', 718105400, 0, 2, 1, 'https://meet.example.com/r', 2),"
             " ('Holiday', NULL, NULL, 718300800, NULL, 718387200, 1, 1, 0, NULL, 2);");
    });
}

// File names are appended directly to the folder constant, so it has to end with a slash. The
// three reminders sit in the first store; the second has tables but no rows, so a reader has to go
// through all stores and accept an empty one.
void AddReminders(BackupBuilder &builder)
{
    const std::string folder = kReminderStoresFolder;
    builder.AddDatabase("HomeDomain", folder + "Data-2B7E4C1A-93D5-4F06-8E21-5C6D7E8F9A0B.sqlite", [](sqlite3 *db) {
        CreateReminderStoreTables(db);
        InsertReminder(db, {"Call the dentist", "Ask about Friday", "Reminders", 718000000.0, false});
        // This row covers the missing cases: no note text and no date, where the other two
        // reminders have a date.
        InsertReminder(db, {"Buy milk", "", "Groceries", std::nullopt, true});
        InsertReminder(db, {"Renew passport", "", "Reminders", 719000000.0, false});
    });
    // The local store exists on every device, usually without reminders.
    builder.AddDatabase("HomeDomain", folder + "Data-local.sqlite", [](sqlite3 *db) { CreateReminderStoreTables(db); });
}

// One row names its recording by bare file name, the other by absolute device path, while both
// files are stored under Media/Recordings. A reader has to match on the last part of the path.
void AddVoiceMemos(BackupBuilder &builder)
{
    builder.AddDatabase(kCloudRecordingsDb.domain, kCloudRecordingsDb.path, [](sqlite3 *db) {
        CreateCloudRecordingTables(db);
        InsertCloudRecording(db, {"20231012 101010.m4a", 718884610, 95.5, "Band practice"});
        InsertCloudRecording(db, {"/var/mobile/Media/Recordings/20231101 083000.m4a", 720599400, 1800, "Lecture"});
    });
    // The first argument follows the duration in the database, 95.5 cut to 95 here and 1800 below,
    // so keep the pairs in step.
    builder.AddFile("MediaDomain", "Media/Recordings/20231012 101010.m4a", MakeVoiceMemoAudio(95, 1));
    builder.AddFile("MediaDomain", "Media/Recordings/20231101 083000.m4a", MakeVoiceMemoAudio(1800, 2));
}

// Four history items carry six visits between them. Titles belong to visits, not to items, so a
// title can be missing for one visit and present for another.
void AddSafari(BackupBuilder &builder)
{
    builder.AddDatabase(kSafariHistoryDb.domain, kSafariHistoryDb.path, [](sqlite3 *db) {
        CreateSafariHistoryDbTables(db);
        InsertHistoryItem(db,
                          {"https://www.example.com/",
                           {{717900100.25, std::string("Example Domain")}, {717990100.5, std::string("Example Domain")}}});
        InsertHistoryItem(db, {"https://news.example.org/today", {{717950000.0, std::string("Today's news")}}});
        InsertHistoryItem(db, {"https://maps.example.net/?q=lisbon", {{717960000.0, std::nullopt}}});
        // The later visit has no title but the earlier one does, so a reader that looks only at
        // the newest visit shows this page without its title.
        InsertHistoryItem(
            db, {"https://shop.example.com/cart", {{717970000.0, std::string("Cart")}, {717980000.0, std::nullopt}}});
    });
    builder.AddDatabase("HomeDomain", "Library/Safari/Bookmarks.db", [](sqlite3 *db) {
        CreateBookmarksTables(db);
        // Both bookmarks hang under parent 1, which is not inserted here, and order_index puts
        // Weather before Recipes.
        Exec(db,
             "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES"
             " (1, 0, 'Weather', 'https://weather.example.com/', 0),"
             " (1, 0, 'Recipes', 'https://cook.example.org/bread', 1);");
    });
}

// One list drives both the database rows and the stored files, so the two can't drift apart. Its
// four DCIM entries are the cameraRoll count and its two Sync entries the otherPhotos count.
void AddPhotos(BackupBuilder &builder)
{
    struct Asset {
        const char *directory;
        const char *file;
        bool heic;
    };
    const std::vector<Asset> assets = {
        {"DCIM/100APPLE", "IMG_0001.HEIC", true},           {"DCIM/100APPLE", "IMG_0002.HEIC", true},
        {"DCIM/100APPLE", "IMG_0003.HEIC", true},           {"DCIM/100APPLE", "IMG_0004.JPG", false},
        {"PhotoData/Sync/100SYNCD", "IMG_0100.JPG", false}, {"PhotoData/Sync/100SYNCD", "IMG_0101.HEIC", true},
    };
    builder.AddDatabase("CameraRollDomain", "Media/PhotoData/Photos.sqlite", [&](sqlite3 *db) {
        CreateAssetTables(db);
        for (const Asset &a : assets)
            InsertAsset(db, a.directory, a.file);
    });
    uint32_t seed = 100;
    for (const Asset &a : assets) {
        // The database keeps the directory relative to Media, while the backup path includes it:
        // "DCIM/100APPLE" becomes "Media/DCIM/100APPLE/IMG_0001.HEIC".
        const std::string path = std::string("Media/") + a.directory + "/" + a.file;
        builder.AddFile("CameraRollDomain", path, a.heic ? Picture(true, seed) : MakeJpeg(320, 240, seed));
        // Seeds run from 100 to 105 in list order, so the pictures differ from each other;
        // reordering the list changes which picture a name gets.
        ++seed;
    }
}

}  // namespace

void AddModernDemoContent(BackupBuilder &builder)
{
    builder.format = BackupBuilder::ManifestFormat::Db;
    AddFolder(builder, "HomeDomain", "Library");
    AddFolder(builder, "HomeDomain", "Library/SMS");
    AddFolder(builder, "CameraRollDomain", "Media");
    AddFolder(builder, "CameraRollDomain", "Media/DCIM");
    AddFolder(builder, "CameraRollDomain", "Media/DCIM/100APPLE");
    AddMessages(builder);
    AddContacts(builder);
    AddCalls(builder);
    AddNotes(builder);
    AddCalendar(builder);
    AddReminders(builder);
    AddVoiceMemos(builder);
    AddSafari(builder);
    AddPhotos(builder);
    // The first two numbers are those of the SMS chats without the plus sign. The time is five
    // days into October, counted from 2001.
    const ChatAppPeople people{"14155550101", "447700900123", "4915112345678", int64_t(kOctober2023) + 5 * 86400};
    AddWhatsAppStore(builder, StoreShape::Current, people);
    // Unlike the time in people, this one is in Unix seconds: 978307200 + 717811200 + 518400 =
    // 1696636800, which is 2023-10-07 00:00 UTC.
    AddVoicemailStore(builder, StoreShape::Current, people, kAppleEpoch + int64_t(kOctober2023) + 6 * 86400);
}

}  // namespace sample
