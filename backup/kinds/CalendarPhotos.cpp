// Calendar events and reminders, camera roll and other photos: two kinds that
// each read one database and split its items into two categories.
#include "CachedItems.h"
#include "../../utility/ZVTool.h"
#include "../Locator.h"
#include "KindRows.h"
#include "KindText.h"
#include "Kinds.h"
#include "ZV_IB_Keys.h"
#include "StoredDatabase.h"
#include "../modern/DeviceDatabase.h"
#include "../modern/ModernDatabases.h"

#include <cstring>

namespace zvib {

// ---- Calendar --------------------------------------------------------------

const char *const ReminderCalendarNames[4] = {"Birthdays", "Facebook Birthdays", "DEFAULT_TASK_CALENDAR_NAME",
                                              "Reminders"};

namespace {

// Matches the whole title, case included, against the fixed list. A null title, as for an item
// whose calendar row is gone, gives false, so such an item counts as an event.
bool IsReminderCalendar(const char *title)
{
    if (!title)
        return false;
    for (const char *name : ReminderCalendarNames)
        if (std::strcmp(title, name) == 0)
            return true;
    return false;
}

// Null, empty text and exactly "0" count as unset; any other text, such as "1", counts as set.
bool IsUnset(const char *flag)
{
    return !flag || !*flag || std::strcmp(flag, "0") == 0;
}

// Stands in the time zone column in place of a zone name. Both the calendar and the reminder
// reader compare with it, then leave the item's area empty.
constexpr char kFloatingZone[] = "_float";

// A stored date as shown: "" when missing; all-day items as their day and
// floating times as their wall clock, the same in every time zone.
std::string ItemDate(const char *column, bool allDay, bool floating)
{
    // Only null or empty text means no date; a stored "0" is still converted and shown as a date.
    if (!column || !*column)
        return std::string();
    const int64_t seconds = ColumnLong(column);
    // All-day is tested before floating, so an item that is both shows its day without a time.
    if (allDay)
        return FloatingDayText(seconds);
    return floating ? FloatingTimeText(seconds) : AppleTimeText(seconds);
}

}  // namespace

// Appends one item per row, events and reminders alike. The left joins keep items that have no
// location or calendar; an inner join would drop them. Columns are fetched by position, so the
// select list and the indexes below must change together.
bool Calendar::ReadItems(sqlite3 *db, std::vector<CalendarItem> &items)
{
    return RunRows(db,
                   "select c.title,ci.summary as title,l.title as location,ci.description,ci.url,ci.start_date,"
                   "ci.end_date,ci.start_tz,ci.all_day,ci.status from CalendarItem ci left join Location l  on "
                   "ci.location_id = l.ROWID left join Calendar c on c.ROWID = ci.calendar_id",
                   [&items](int n, char **v) {
                       CalendarItem item;
                       // Column 0 is the calendar's title, used only for this choice: "Birthdays"
                       // gives 0, "Work" gives 1. The item's own title is column 1.
                       item.type = IsReminderCalendar(Column(n, v, 0)) ? 0 : 1;
                       item.title = Text(Column(n, v, 1));
                       item.location = Text(Column(n, v, 2));
                       item.description = Text(Column(n, v, 3));
                       item.url = Text(Column(n, v, 4));
                       const bool allDay = !IsUnset(Column(n, v, 8));
                       const char *zone = Column(n, v, 7);
                       const bool floating = zone && std::strcmp(zone, kFloatingZone) == 0;
                       item.startDate = ItemDate(Column(n, v, 5), allDay, floating);
                       item.endDate = ItemDate(Column(n, v, 6), allDay, floating);
                       item.area = floating ? std::string() : Text(zone);
                       item.allDay = allDay ? "YES" : "NO";
                       item.status = IsUnset(Column(n, v, 9)) ? "Uncompleted" : "Completed";
                       items.push_back(std::move(item));
                   });
}

// Picks the items of one category from the shared list. When items exist but none has the wanted
// type, the result is an empty array; null comes only from an empty list.
RecordList Calendar::Build(int32_t flag) const
{
    return BuildRecordList(items_, [flag](const CalendarItem &item, size_t) -> PlistTree {
        if (item.type != flag)
            return nullptr;
        PlistTree owner(plist_new_dict());
        plist_t dict = owner.get();
        SetText(dict, ZV_KEY_CALENDAR_TITLE, item.title);
        SetUInt(dict, ZV_KEY_CALENDAR_TYPE, static_cast<uint64_t>(item.type));
        SetText(dict, ZV_KEY_CALENDAR_LOCATION, item.location);
        SetText(dict, ZV_KEY_CALENDAR_DESCRIPTION, item.description);
        SetText(dict, ZV_KEY_CALENDAR_URL, item.url);
        SetText(dict, ZV_KEY_CALENDAR_START_DATE, item.startDate);
        SetText(dict, ZV_KEY_CALENDAR_END_DATE, item.endDate);
        SetText(dict, ZV_KEY_CALENDAR_AREA, item.area);
        SetText(dict, ZV_KEY_CALENDAR_ALL_DAY, item.allDay);
        SetText(dict, ZV_KEY_CALENDAR_STATUS, item.status);
        return owner;
    });
}

void Calendar::ReadReminderStore(sqlite3 *db, std::vector<CalendarItem> &items)
{
    // The zvib:: prefix is needed: without it the name would find this member function, which
    // hides the free function of the same name.
    for (const ReminderRow &row : zvib::ReadReminderStore(db)) {
        CalendarItem item;
        item.type = 0;
        item.title = row.title;
        item.description = row.notes;
        // A reminder without a due date has no date at all, and none has an end.
        const bool floating = row.timeZone == kFloatingZone;
        // The due seconds are used only when the row says it has a date; otherwise the start date
        // stays empty. All-day again wins over floating.
        if (row.hasDueDate)
            item.startDate = row.allDay ? FloatingDayText(row.dueSeconds)
                : floating              ? FloatingTimeText(row.dueSeconds)
                                        : AppleTimeText(row.dueSeconds);
        item.area = floating ? std::string() : row.timeZone;
        item.allDay = row.allDay ? "YES" : "NO";
        item.status = row.completed ? "Completed" : "Uncompleted";
        items.push_back(std::move(item));
    }
}

// The first call that finds items fills the list for both categories, and later calls only filter
// it, whatever manifest they pass. If nothing was found, the next call reads again.
RecordList Calendar::Extract(const Mbdb *manifest, int32_t flag)
{
    if (!items_.empty())
        return Build(flag);
    manifest_ = manifest;
    ReadEachDatabase(manifest, CalendarDb, [&](sqlite3 *db) { ReadItems(db, items_); });
    // From iOS 13 on, reminders have stores of their own.
    if (manifest) {
        ReadEachDatabase(*manifest, ReminderStoreFiles(*manifest), [&](sqlite3 *db) { ReadReminderStore(db, items_); });
    }
    return Build(flag);
}

// ---- Photo -----------------------------------------------------------------

void Photo::ReadAssets(sqlite3 *db, std::vector<GenericAsset> &assets)
{
    // The row is taken by non-const reference so that its file name can be moved out below.
    for (PhotoAssetRow &row : ReadPhotoAssets(db)) {
        // Must be built before the file name is moved away. "DCIM/100APPLE" and "IMG_0001.JPG"
        // give the query path "Media/DCIM/100APPLE/IMG_0001.JPG" and type 1.
        const std::string relative = row.directory + "/" + row.fileName;
        GenericAsset asset;
        asset.type = relative.find("DCIM") != std::string::npos ? 1 : 0;
        asset.queryPath = "Media/" + relative;
        asset.fileName = std::move(row.fileName);
        assets.push_back(std::move(asset));
    }
}

RecordList Photo::Build(int32_t flag) const
{
    return BuildRecordList(items_, [flag](const GenericAsset &asset, size_t) -> PlistTree {
        if (asset.type != flag)
            return nullptr;
        PlistTree owner(plist_new_dict());
        plist_t dict = owner.get();
        SetText(dict, ZV_KEY_PHOTO_FILE_NAME, asset.fileName);
        // An empty path is how LocateAssets marks a file it could not find.
        if (asset.path.empty()) {
            // Listed by the device, not held by the backup: said so, so that
            // the user learns the photo is not there to export.
            plist_dict_set_item(dict, ZV_KEY_PHOTO_MISSING, plist_new_bool(1));
        } else {
            SetPath(dict, asset.path);
            SetUInt(dict, ZV_KEY_FILE_SIZE, asset.size);
            // Zero or less means unknown, so the key is left out; a negative time would also turn
            // into a huge number in the unsigned cast.
            if (asset.modified > 0)
                SetUInt(dict, ZV_KEY_FILE_MODIFIED, static_cast<uint64_t>(asset.modified));
        }
        SetUInt(dict, ZV_KEY_PHOTO_TYPE, static_cast<uint64_t>(asset.type));
        SetText(dict, ZV_KEY_PHOTO_QUERY_PATH, asset.queryPath);
        return owner;
    });
}

RecordList Photo::Extract(const Mbdb *manifest, int32_t flag)
{
    if (!items_.empty())
        return Build(flag);
    manifest_ = manifest;
    ReadEachDatabase(manifest, PhotosDb, [&](sqlite3 *db) { ReadAssets(db, items_); });
    // Runs after the rows are read, because it looks files up by query path, and before Build,
    // which reads the paths. Both categories are located at once, so a later call for the other
    // one needs no new lookup.
    if (manifest)
        LocateAssets(*manifest, items_);
    return Build(flag);
}

}  // namespace zvib
