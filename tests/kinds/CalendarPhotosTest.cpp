// Calendar and reminders, camera roll and photos through the C interface.
#include "Images.h"
#include "KindsTestSupport.h"

#include <regex>

using namespace kindtest;
using sample::Exec;

namespace {

// Items is the text of a VALUES list with ten fields per item, in the order of the columns named
// in the insert below. An empty string leaves the item table without rows; the insert is skipped
// then, because VALUES with nothing after it is a syntax error.
void CalendarWithItems(sqlite3 *db, const std::string &items)
{
    sample::CreateCalendarTables(db);
    // The titles are what matters. Items of calendars 2, 4, 5 and 6 are expected among the
    // reminders. Those of 1, 3 (the same word in lower case) and 7 (no title) are expected among
    // the events.
    Exec(db,
         "INSERT INTO Calendar (ROWID, store_id, title) VALUES (1, 1, 'Work'), (2, 1, 'Reminders'),"
         " (3, 1, 'reminders'), (4, 1, 'Birthdays'), (5, 1, 'Facebook Birthdays'),"
         " (6, 1, 'DEFAULT_TASK_CALENDAR_NAME'), (7, 1, NULL);"
         "INSERT INTO Location (ROWID, title) VALUES (1, 'Ferry Building');");
    if (!items.empty())
        Exec(db,
             "INSERT INTO CalendarItem (summary, location_id, description, url, start_date, end_date, start_tz,"
             " all_day, status, calendar_id) VALUES " +
                 items);
}

// True when the dictionary says "missing" (a boolean true).
bool Missing(plist_t dict)
{
    // An absent key and a node that is not a boolean both leave value at 0, so only a stored
    // boolean true counts.
    plist_t node = plist_dict_get_item(dict, ZV_KEY_PHOTO_MISSING);
    uint8_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_BOOLEAN)
        plist_get_bool_val(node, &value);
    return value != 0;
}

// An entry without a title shows as "?", so the result keeps one element per entry and a
// comparison still shows which position is wrong.
std::vector<std::string> Titles(plist_t list)
{
    std::vector<std::string> titles;
    for (uint32_t i = 0; i < Count(list); ++i)
        titles.push_back(Str(At(list, i), ZV_KEY_CALENDAR_TITLE).value_or("?"));
    return titles;
}

}  // namespace

TEST(CalendarKind, SplitsItemsByTheirCalendarTitle)
{
    SampleScan scan;
    scan.Database(sample::kCalendarDb, [](sqlite3 *db) {
        // The last field is the calendar id and decides the list. Item 8 names calendar 99, which
        // does not exist. The all-day and status fields mix numbers, text, empty text and NULL to
        // cover what a column may hold.
        CalendarWithItems(db,
                          "('work', 1, 'desc', 'https://u/', 446860800, 446864400.5, 'Asia/Shanghai', 0, 0, 1),"
                          "('rem', NULL, NULL, NULL, 446860800, NULL, NULL, 1, 2, 2),"
                          "('lower', NULL, NULL, NULL, -86400, -86400, NULL, '0', 1, 3),"
                          "('bday', NULL, NULL, NULL, 0, 0, '_float', 1, NULL, 4),"
                          "('fb', NULL, NULL, NULL, 0, 0, NULL, NULL, '0', 5),"
                          "('task', NULL, NULL, NULL, 0, 0, NULL, '', '', 6),"
                          "('nocal', NULL, NULL, NULL, 0, 0, NULL, 2, 1, 7),"
                          "('orphan', NULL, NULL, NULL, 0, 0, NULL, 0, 0, 99)");
    });
    Tree events = scan.Extract(KindCalendar);
    // The title must match exactly: "reminders" is not "Reminders", so "lower" stays an event. A
    // NULL title and an unknown calendar also count as events, so reading must not drop items that
    // find no calendar.
    EXPECT_EQ(Titles(events.get()), (std::vector<std::string>{"work", "lower", "nocal", "orphan"}));
    Tree reminders = scan.Extract(KindReminders);
    EXPECT_EQ(Titles(reminders.get()), (std::vector<std::string>{"rem", "bday", "fb", "task"}));

    plist_t work = At(events.get(), 0);
    // Vectors compare position by position, so this fixes the order of the keys as well as their
    // names. A new key in the output has to be added here at its place.
    EXPECT_EQ(Keys(work),
              (std::vector<std::string>{ZV_KEY_CALENDAR_TITLE, ZV_KEY_CALENDAR_TYPE, ZV_KEY_CALENDAR_LOCATION,
                                        ZV_KEY_CALENDAR_DESCRIPTION, ZV_KEY_CALENDAR_URL, ZV_KEY_CALENDAR_START_DATE,
                                        ZV_KEY_CALENDAR_END_DATE, ZV_KEY_CALENDAR_AREA, ZV_KEY_CALENDAR_ALL_DAY,
                                        ZV_KEY_CALENDAR_STATUS}));
    EXPECT_EQ(UInt(work, ZV_KEY_CALENDAR_TYPE), 1u);
    EXPECT_EQ(Str(work, ZV_KEY_CALENDAR_LOCATION), "Ferry Building");
    EXPECT_EQ(Str(work, ZV_KEY_CALENDAR_DESCRIPTION), "desc");
    // Item dates count seconds from 2001-01-01 UTC, which is 978307200 in Unix time. 446860800 +
    // 978307200 = 1425168000, midnight UTC on 2015-03-01, shown as 08:00 in the tests' zone, eight
    // hours ahead.
    EXPECT_EQ(Str(work, ZV_KEY_CALENDAR_START_DATE), "2015-03-01 08:00:00");
    // The end is 3600.5 seconds after the start. The half second does not carry the shown time up
    // to 09:00:01.
    EXPECT_EQ(Str(work, ZV_KEY_CALENDAR_END_DATE), "2015-03-01 09:00:00");
    EXPECT_EQ(Str(work, ZV_KEY_CALENDAR_AREA), "Asia/Shanghai");
    EXPECT_EQ(Str(work, ZV_KEY_CALENDAR_ALL_DAY), "NO");
    EXPECT_EQ(Str(work, ZV_KEY_CALENDAR_STATUS), "Uncompleted");

    plist_t lower = At(events.get(), 1);
    // The stored value is -86400, a day before the epoch, which would read 2000-12-31 08:00:00.
    // The expected text is that of 0, so a negative date is held at the epoch.
    EXPECT_EQ(Str(lower, ZV_KEY_CALENDAR_START_DATE), "2001-01-01 08:00:00");  // before 2001
    EXPECT_EQ(Str(lower, ZV_KEY_CALENDAR_ALL_DAY), "NO");
    EXPECT_EQ(Str(lower, ZV_KEY_CALENDAR_STATUS), "Completed");
    // The item's all_day value is 2: a number other than zero means yes, not just 1.
    EXPECT_EQ(Str(At(events.get(), 2), ZV_KEY_CALENDAR_ALL_DAY), "YES");

    plist_t rem = At(reminders.get(), 0);
    EXPECT_EQ(UInt(rem, ZV_KEY_CALENDAR_TYPE), 0u);
    // The location id is NULL, yet the key is there with empty text. An absent key would give an
    // empty optional, which does not equal "".
    EXPECT_EQ(Str(rem, ZV_KEY_CALENDAR_LOCATION), "");
    EXPECT_EQ(Str(rem, ZV_KEY_CALENDAR_ALL_DAY), "YES");
    EXPECT_EQ(Str(rem, ZV_KEY_CALENDAR_STATUS), "Completed");  // 2
    EXPECT_EQ(Str(rem, ZV_KEY_CALENDAR_END_DATE), "");         // no end: none, never the moment of reading
    EXPECT_EQ(Str(At(reminders.get(), 1), ZV_KEY_CALENDAR_STATUS), "Uncompleted");  // NULL
    EXPECT_EQ(Str(At(reminders.get(), 1), ZV_KEY_CALENDAR_AREA), "");               // "_float" is no place
}

TEST(CalendarKind, BothCategoriesComeFromOneRead)
{
    SampleScan scan;
    scan.Database(sample::kCalendarDb,
                  [](sqlite3 *db) { CalendarWithItems(db, "('only event', NULL, NULL, NULL, 0, 0, NULL, 0, 0, 1)"); });
    ASSERT_EQ(Count(scan.Extract(KindCalendar).get()), 1u);
    // The first extraction asked for events only. With the database gone, the reminders can be
    // answered only if that same read sorted and kept both lists.
    ASSERT_EQ(std::remove(scan.StoredPath(sample::kCalendarDb.domain, sample::kCalendarDb.path).c_str()), 0);
    // Events but no reminders: an empty list, not NULL, from the cache.
    Tree reminders = scan.Extract(KindReminders);
    ASSERT_NE(reminders.get(), nullptr);
    EXPECT_EQ(Count(reminders.get()), 0u);
    EXPECT_EQ(Count(scan.Extract(KindCalendar).get()), 1u);
}

TEST(CalendarKind, NothingReadGivesNull)
{
    SampleScan scan;
    scan.Database(sample::kCalendarDb, [](sqlite3 *db) { CalendarWithItems(db, ""); });
    // Calendars exist here but no items. Both kinds are NULL, unlike the test above, where one
    // event was enough to turn the missing reminders into an empty list.
    EXPECT_EQ(scan.Extract(KindCalendar).get(), nullptr);
    EXPECT_EQ(scan.Extract(KindReminders).get(), nullptr);
}

TEST(PhotoKind, SplitsLocatedAssetsByTheDcimFolder)
{
    SampleScan scan;
    const std::string jpeg = sample::MakeJpeg(32, 24, 5);
    const std::string png = sample::MakePng(20, 10, 6);
    scan.builder.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", jpeg);
    scan.builder.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0002.PNG", png);
    scan.builder.AddFile("CameraRollDomain", "Media/PhotoData/Thumbnails/thumb.jpg", jpeg);
    scan.builder.AddFile("CameraRollDomain", "Media/dcim/lower.jpg", jpeg);
    scan.Database(sample::kPhotosDb, [](sqlite3 *db) {
        sample::CreatePhotosTables(db);
        // Of the eight rows, 1, 4, 7 and 8 belong to the camera roll and 2 and 3 to the other
        // photos. Rows 5 and 6 lack a folder or a name, so no path can be formed, and neither list
        // has them: 4 + 2 = 6 entries in all.
        Exec(db,
             "INSERT INTO ZGENERICASSET (Z_PK, ZDIRECTORY, ZFILENAME) VALUES"
             " (1, 'DCIM/100APPLE', 'IMG_0001.JPG'),"
             " (2, 'PhotoData/Thumbnails', 'thumb.jpg'),"
             " (3, 'dcim', 'lower.jpg'),"
             " (4, 'DCIM/100APPLE', 'IMG_0009.JPG'),"  // not in the backup
             " (5, NULL, 'nodir.jpg'),"
             " (6, 'DCIM/100APPLE', NULL),"
             " (7, 'DCIM/100APPLE', 'IMG_0002.PNG'),"
             " (8, 'DCIM/100APPLE', 'IMG_0001.JPG');");  // the same asset twice
    });
    Tree roll = scan.Extract(KindCameraRoll);
    ASSERT_EQ(Count(roll.get()), 4u);
    plist_t first = At(roll.get(), 0);
    EXPECT_EQ(Keys(first),
              (std::vector<std::string>{ZV_KEY_PHOTO_FILE_NAME, ZV_KEY_FILE_PATH, ZV_KEY_FILE_SIZE,
                                        ZV_KEY_FILE_MODIFIED, ZV_KEY_PHOTO_TYPE, ZV_KEY_PHOTO_QUERY_PATH}));
    EXPECT_EQ(Str(first, ZV_KEY_PHOTO_FILE_NAME), "IMG_0001.JPG");
    // The path is "Media/", the row's folder, "/" and the row's name; it is also the path under
    // which the file was added to the backup.
    EXPECT_EQ(Str(first, ZV_KEY_PHOTO_QUERY_PATH), "Media/DCIM/100APPLE/IMG_0001.JPG");
    EXPECT_EQ(Str(first, ZV_KEY_FILE_PATH), scan.StoredPath("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG"));
    EXPECT_EQ(UInt(first, ZV_KEY_FILE_SIZE), jpeg.size());
    EXPECT_EQ(UInt(first, ZV_KEY_FILE_MODIFIED), 1425200000u);  // the manifest record's time
    EXPECT_EQ(UInt(first, ZV_KEY_PHOTO_TYPE), 1u);
    EXPECT_FALSE(Missing(first));
    // Listed by the device, absent from the manifest.
    plist_t absent = At(roll.get(), 1);
    // An entry without a file has the missing flag in place of path, size and modification time.
    // Its type and query path stay, since they come from the row alone.
    EXPECT_EQ(Keys(absent),
              (std::vector<std::string>{ZV_KEY_PHOTO_FILE_NAME, ZV_KEY_PHOTO_MISSING, ZV_KEY_PHOTO_TYPE,
                                        ZV_KEY_PHOTO_QUERY_PATH}));
    EXPECT_EQ(Str(absent, ZV_KEY_PHOTO_FILE_NAME), "IMG_0009.JPG");
    EXPECT_TRUE(Missing(absent));
    // The entries follow the rows, 1, 4, 7, 8, and the missing photo keeps its place among them.
    EXPECT_EQ(Str(At(roll.get(), 2), ZV_KEY_PHOTO_FILE_NAME), "IMG_0002.PNG");
    EXPECT_EQ(UInt(At(roll.get(), 2), ZV_KEY_FILE_SIZE), png.size());
    // The eighth row repeats the first. Both are listed and lead to the same stored file;
    // duplicates are not merged.
    EXPECT_EQ(Str(At(roll.get(), 3), ZV_KEY_FILE_PATH), Str(first, ZV_KEY_FILE_PATH));

    Tree others = scan.Extract(KindPhotos);
    ASSERT_EQ(Count(others.get()), 2u);
    EXPECT_EQ(Str(At(others.get(), 0), ZV_KEY_PHOTO_QUERY_PATH), "Media/PhotoData/Thumbnails/thumb.jpg");
    // The folder test is case-sensitive: "dcim" is not "DCIM", so this file lands here with type 0
    // instead of in the camera roll.
    EXPECT_EQ(Str(At(others.get(), 1), ZV_KEY_PHOTO_QUERY_PATH), "Media/dcim/lower.jpg");
    EXPECT_EQ(UInt(At(others.get(), 1), ZV_KEY_PHOTO_TYPE), 0u);
}

TEST(PhotoKind, NothingReadGivesNullAndUnlocatedIsListedAsMissing)
{
    SampleScan none;
    // Without a photo database the result is NULL. The second scan has a database row but no such
    // file, and that gives a list with one entry marked missing.
    EXPECT_EQ(none.Extract(KindCameraRoll).get(), nullptr);
    SampleScan unlocated;
    unlocated.Database(sample::kPhotosDb, [](sqlite3 *db) {
        sample::CreatePhotosTables(db);
        Exec(db, "INSERT INTO ZGENERICASSET (Z_PK, ZDIRECTORY, ZFILENAME) VALUES (1, 'DCIM/100APPLE', 'x.JPG')");
    });
    Tree list = unlocated.Extract(KindCameraRoll);
    ASSERT_EQ(Count(list.get()), 1u);
    EXPECT_TRUE(Missing(At(list.get(), 0)));
}

// A holiday is the same day west and east of UTC; a floating time is the
// same wall-clock time; a missing date is no date at all.
TEST(CalendarKind, AllDayAndFloatingItemsAreWallClockDatesInEveryZone)
{
    const int64_t christmas = 756777600;  // 2024-12-25 00:00:00, stored as if UTC
    // The holiday ends 86399 seconds after its start, at 23:59:59 of the same day. The floating
    // item starts 34200 seconds after midnight, which is 09:30. Only the item in Europe/Paris is a
    // moment to be converted.
    const std::string items = "('Holiday', NULL, NULL, NULL, " + std::to_string(christmas) + ", " +
        std::to_string(christmas + 86399) +
        ", '_float', 1, 0, 1),"
        "('Floating', NULL, NULL, NULL, " +
        std::to_string(christmas + 34200) +
        ", NULL, '_float', 0, 0, 1),"
        "('Zoned', NULL, NULL, NULL, " +
        std::to_string(christmas) +
        ", NULL, 'Europe/Paris', 0, 0, 1),"
        "('Undated', NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 1)";
    // One zone lies three hours behind UTC, the other nine ahead. Converting the holiday by
    // mistake would move its start to the 24th in the first, and its end to the 26th in the
    // second.
    const struct {
        const char *zone;
        const char *zoned;
    } zones[] = {{"America/Sao_Paulo", "2024-12-24 21:00:00"}, {"Asia/Tokyo", "2024-12-25 09:00:00"}};
    const char *before = std::getenv("TZ");
    // The text is copied because a later setenv may make the pointer from getenv invalid.
    const std::string saved = before ? before : "";
    for (const auto &z : zones) {
        SCOPED_TRACE(z.zone);
        setenv("TZ", z.zone, 1);
        // The C library may go on using the old zone until tzset makes it read TZ again.
        tzset();
        // A new scan is needed in each round: lists are kept after the first read, and one built
        // in the first zone would be returned in the second.
        SampleScan scan;
        scan.Database(sample::kCalendarDb, [&](sqlite3 *db) { CalendarWithItems(db, items); });
        Tree events = scan.Extract(KindCalendar);
        ASSERT_EQ(Count(events.get()), 4u);
        plist_t holiday = At(events.get(), 0);
        // An all-day item shows a date without a time of day.
        EXPECT_EQ(Str(holiday, ZV_KEY_CALENDAR_START_DATE), "2024-12-25");
        EXPECT_EQ(Str(holiday, ZV_KEY_CALENDAR_END_DATE), "2024-12-25");
        EXPECT_EQ(Str(holiday, ZV_KEY_CALENDAR_AREA), "");  // "_float" is no place
        EXPECT_EQ(Str(At(events.get(), 1), ZV_KEY_CALENDAR_START_DATE), "2024-12-25 09:30:00");
        EXPECT_EQ(Str(At(events.get(), 1), ZV_KEY_CALENDAR_END_DATE), "");
        EXPECT_EQ(Str(At(events.get(), 2), ZV_KEY_CALENDAR_START_DATE), z.zoned);  // a real moment: local time
        // A NULL date gives empty text. Treating it as 0 would show a day in 2000 or 2001 instead.
        EXPECT_EQ(Str(At(events.get(), 3), ZV_KEY_CALENDAR_START_DATE), "");
    }
    setenv("TZ", saved.c_str(), 1);
    tzset();
}

// What the backup folder holds for a listed photo: only a plain file is the
// photo. A symbolic link stands for no file (what it points at lies outside
// the backup, or is another item's), so it is never followed, not even for
// its size.
TEST(PhotoKind, AssetsTheBackupDoesNotHoldAreListedAsMissing)
{
    TempRoot outside("outside");
    const std::string elsewhere = outside.path() + "elsewhere.jpg";
    // The 5000 bytes serve as a mark: if the link were followed, this size would turn up in the
    // list instead of none.
    ASSERT_TRUE(sample::WriteFileBytes(elsewhere, std::string(5000, 'x')));
    const std::string jpeg = sample::MakeJpeg(8, 8, 3);
    enum Stored { kPlain, kRemoved, kLinkOutside, kLinkInside, kFolder };
    const struct {
        const char *name;
        Stored stored;
    } cases[] = {
        {"IMG_0001.JPG", kPlain},      {"IMG_0002.JPG", kRemoved}, {"IMG_0003.JPG", kLinkOutside},
        {"IMG_0004.JPG", kLinkInside}, {"IMG_0005.JPG", kFolder},
    };
    SampleScan scan;
    std::string rows;
    for (const auto &c : cases) {
        scan.builder.AddFile("CameraRollDomain", std::string("Media/DCIM/100APPLE/") + c.name, jpeg);
        // A comma goes before every tuple but the first. Rows are added in the order of cases, and
        // the checks at the end pair them up by index.
        rows += std::string(rows.empty() ? "" : ",") + "('DCIM/100APPLE', '" + c.name + "')";
    }
    scan.Database(sample::kPhotosDb, [&rows](sqlite3 *db) {
        sample::CreatePhotosTables(db);
        Exec(db, "INSERT INTO ZGENERICASSET (ZDIRECTORY, ZFILENAME) VALUES " + rows);
    });
    ASSERT_NE(scan.Entry(), nullptr);
    const auto stored = [&scan](const char *name) {
        return scan.StoredPath("CameraRollDomain", std::string("Media/DCIM/100APPLE/") + name);
    };
    for (const auto &c : cases) {
        const std::string path = stored(c.name);
        // The plain file has to go first, since neither a link nor a folder can be created where a
        // file stands. For kRemoved nothing more happens, so its path stays empty. The manifest
        // was written earlier and still lists all five.
        if (c.stored != kPlain) {
            ASSERT_EQ(std::remove(path.c_str()), 0);
        }
        if (c.stored == kLinkOutside)
            std::filesystem::create_symlink(elsewhere, path);
        // The target is the first case's photo, a valid file within the same backup. So the entry
        // must be rejected for being a link, not for where it leads.
        if (c.stored == kLinkInside)
            std::filesystem::create_symlink(stored("IMG_0001.JPG"), path);
        if (c.stored == kFolder)
            std::filesystem::create_directory(path);
    }
    Tree roll = scan.Extract(KindCameraRoll);
    ASSERT_EQ(Count(roll.get()), std::size(cases));
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        plist_t item = At(roll.get(), i);
        const bool held = cases[i].stored == kPlain;
        EXPECT_EQ(Str(item, ZV_KEY_PHOTO_FILE_NAME), cases[i].name);
        EXPECT_EQ(Missing(item), !held) << cases[i].name;
        EXPECT_EQ(Str(item, ZV_KEY_FILE_PATH).has_value(), held) << cases[i].name;
        // For the four that are not held, the size key must be absent altogether; a size of 0
        // would fail here too.
        EXPECT_EQ(UInt(item, ZV_KEY_FILE_SIZE), held ? std::optional<uint64_t>(jpeg.size()) : std::nullopt)
            << cases[i].name;
    }
}
