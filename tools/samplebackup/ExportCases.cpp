/*
 * Fills a builder with small, fixed content in which each item exercises a particular shape an
 * exporter has to handle, such as a multi-part address, an all-day event or a picture with a
 * preview. Each database is filled in a callback that first creates the tables and then inserts
 * rows, since the rows refer to tables and ids made just before. The sections are independent of
 * one another. Only the picture message passes something on: its row id leaves the callback to
 * name the two media files added last.
 */
#include "ExportCases.h"

#include "DeviceDatabases.h"
#include "Images.h"
#include "ModernShapes.h"

#include <sqlite3.h>

#include <string>

namespace sample {

namespace {

// 5172 days of 86,400 seconds. The SQL texts below spell the same number out, so a change here has
// to be repeated there.
constexpr double kMarch2015 = 446860800;  // 2015-03-01 00:00 UTC, seconds since 2001
constexpr double kDay = 86400;

}  // namespace

void AddExportCases(BackupBuilder &builder)
{
    // Notes of the current store: one line break each, a blank line, and a
    // trash folder titled in the device's language beside a user's folder
    // that only bears the English title.
    builder.AddDatabase(kNoteStore.domain, kNoteStore.path, [](sqlite3 *db) {
        CreateNoteStoreTables(db);
        // The two hex escapes are the UTF-8 bytes of one letter. The second ends at the "s" only
        // because that is no hex digit; a following letter from a to f would be swallowed.
        const int64_t trash = InsertNoteFolder(db, "Zuletzt gel\xC3\xB6scht", 1);
        // The 0 sets it apart from the trash above, so going by the title alone would pick the
        // wrong folder.
        const int64_t named = InsertNoteFolder(db, "Recently Deleted", 0);
        // The body's first line repeats the title, as in the other notes here. The ampersand shows
        // whether an export to markup escapes it.
        InsertNote(db, {"Shopping", "Shopping\nMilk\n\nEggs & flour", kMarch2015, kMarch2015 + 60});
        InsertNote(db, {"Old idea", "Old idea\nfrom the trash", kMarch2015 + 120, kMarch2015 + 180, false, trash});
        InsertNote(db, {"Kept list", "Kept list\nstill here", kMarch2015 + 240, kMarch2015 + 300, false, named});
    });
    // An older note: the title, then each line in a <div>.
    builder.AddDatabase(kNotesDb.domain, kNotesDb.path, [](sqlite3 *db) {
        CreateNotesTables(db);
        // Note 1 and body 1 name each other through ZBODY and ZOWNER, and ZSTORE 1 is the row made
        // with the tables. The text reads as four lines, the third blank: its div holds just a
        // line break.
        Exec(db,
             "INSERT INTO ZNOTE (Z_PK, Z_ENT, Z_OPT, ZSTORE, ZBODY, ZCREATIONDATE, ZMODIFICATIONDATE, ZTITLE)"
             " VALUES (1, 2, 1, 1, 1, 446860800, 446860900, 'Parking');"
             "INSERT INTO ZNOTEBODY (Z_PK, Z_ENT, Z_OPT, ZOWNER, ZCONTENT) VALUES"
             " (1, 3, 1, 1, 'Parking<div>Level P2, bay 214</div><div><br></div><div>Exit B</div>');");
    });

    // One person with a value of every kind the address book keeps.
    builder.AddDatabase(kAddressBookDb.domain, kAddressBookDb.path, [](sqlite3 *db) {
        CreateAddressBookTables(db);
        // Ids are explicit because the rows refer to each other by number. Value 3 has no text of
        // its own; its entries with parent_id 3 supply street, ZIP, city and so on through keys 1
        // to 6. Value 8 lacks even a label, and label 6 is the user's own wording, without the
        // wrapper the others carry.
        Exec(db,
             "INSERT INTO ABPerson (ROWID, First, Last, Organization) VALUES (1, 'Flora', 'Shop', 'Flowers Inc.');"
             "INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Main>!$_'), (2, '_$!<Work>!$_'),"
             " (3, '_$!<HomePage>!$_'), (4, '_$!<Anniversary>!$_'), (5, '_$!<Spouse>!$_'), (6, 'Shoe size');"
             "INSERT INTO ABMultiValueEntryKey (rowid, value) VALUES (1, 'Street'), (2, 'ZIP'), (3, 'City'),"
             " (4, 'CountryCode'), (5, 'State'), (6, 'Country'), (7, 'service'), (8, 'username'), (9, 'url');"
             "INSERT INTO ABMultiValue (UID, record_id, property, identifier, label, value) VALUES"
             " (1, 1, 3, 0, 1, '1-800-MY-FLOWERS'),"
             " (2, 1, 4, 0, 2, 'flora@shop.example'),"
             " (3, 1, 5, 0, 2, NULL),"
             " (4, 1, 22, 0, 3, 'http://www.shop.example'),"
             " (5, 1, 12, 0, 4, '335361600'),"
             " (6, 1, 13, 0, 2, NULL),"
             " (7, 1, 23, 0, 5, 'Sam Shop'),"
             " (8, 1, 46, 0, NULL, NULL),"
             " (9, 1, 99, 0, 6, '42');"
             "INSERT INTO ABMultiValueEntry (parent_id, key, value) VALUES"
             " (3, 1, '1 Petal Way'), (3, 2, '95014'), (3, 3, 'Cupertino'), (3, 4, 'us'), (3, 5, 'CA'),"
             " (3, 6, 'United States'), (6, 7, 'Jabber'), (6, 8, 'flora@chat.example'), (8, 7, 'Twitter'),"
             " (8, 8, 'florashop'), (8, 9, 'https://twitter.example/florashop');");
    });

    // Safari: a history item visited three times, and a bookmark.
    builder.AddDatabase(kSafariHistoryDb.domain, kSafariHistoryDb.path, [](sqlite3 *db) {
        CreateSafariHistoryDbTables(db);
        // One address with three visits an hour apart, the last under a new title, so the title
        // depends on which visit is read.
        InsertHistoryItem(db,
                          {"https://news.example.org/today",
                           {{kMarch2015, std::string("Today")},
                            {kMarch2015 + 3600, std::string("Today")},
                            {kMarch2015 + 7200, std::string("Today's news")}}});
    });
    builder.AddDatabase(kSafariBookmarks.domain, kSafariBookmarks.path, [](sqlite3 *db) {
        CreateBookmarksTables(db);
        // Parent 1 is the BookmarksBar folder, inserted together with the tables.
        Exec(db,
             "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES"
             " (1, 0, 'Recipes', 'https://recipes.example.org/', 0);");
    });

    // Calendar: an all-day event over two days, and two reminders.
    builder.AddDatabase(kCalendarDb.domain, kCalendarDb.path, [](sqlite3 *db) {
        CreateCalendarTables(db);
        // The integer cast keeps decimals out of the SQL: this gives 448588800, not
        // 448588800.000000.
        const std::string start = std::to_string(int64_t(kMarch2015 + 20 * kDay));
        // One second short of midnight, 448761599, so the event ends on its second day and does
        // not touch a third.
        const std::string end = std::to_string(int64_t(kMarch2015 + 22 * kDay - 1));
        Exec(db,
             "INSERT INTO Calendar (ROWID, store_id, title, flags, type, supported_entity_types, UUID) VALUES"
             " (1, 1, 'Work', 0, 'local', 4, 'C1'), (2, 1, 'Reminders', 0, 'local', 8, 'C2');"
             "INSERT INTO CalendarItem (summary, start_date, start_tz, end_date, all_day, calendar_id, status,"
             " entity_type, unique_identifier) VALUES ('Team offsite', " +
                 start + ", '_float', " + end +
                 ", 1, 1, 0, 2, 'E1'),"
                 " ('Renew passport', 446860800, 'Europe/Berlin', NULL, 0, 2, 0, 3, 'R1'),"
                 " ('Pay bill', 446860800, 'Europe/Berlin', NULL, 0, 2, 2, 3, 'R2');");
    });

    // An iOS 5 picture message: the picture's part, its preview's row (no
    // content type, no data) and its text.
    int64_t message = 0;
    // The id is captured by reference and read after the call, which relies on the callback having
    // run by the time AddDatabase returns.
    builder.AddDatabase(kSmsDb.domain, kSmsDb.path, [&message](sqlite3 *db) {
        CreateIos5SmsTables(db);
        message = InsertIos5Message(db, {1, "+14155550132", "", 1330560000, false, false, {}});
        InsertIos5Preview(db, message, 0);
        InsertIos5Part(db, message, 1, "image/jpeg", "IMG_3766.jpg");
        InsertIos5Part(db, message, 2, "text/plain", "text_0.txt", "the view");
    });
    const std::string parts = "Library/SMS/Parts/1f/03/" + std::to_string(message);
    // The 1 after the id is the part number given to the picture above. The preview's file carries
    // it too, not the 0 of the preview's own row. The text part needs no file, as its text is in
    // the database.
    builder.AddFile("MediaDomain", parts + "-1.jpg", MakeJpeg(16, 16, 3));
    builder.AddFile("MediaDomain", parts + "-1-preview-left.jpg", MakeJpeg(8, 8, 4));
}

}  // namespace sample
