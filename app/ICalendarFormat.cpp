// iCalendar writing. The library writes times as local wall-clock texts of
// this machine; they are turned back into moments and written in UTC, so
// another program shows them at the right hour wherever it runs.
#include "ICalendarFormat.h"

#include "ExportItems.h"
#include "ItemModel.h"
#include "Paths.h"
#include "VCardFormat.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

// Reads exactly `len` digits; signs, spaces and a text that is too short fail. On failure `out`
// may already have been changed.
bool ReadNumber(const std::string &s, size_t at, size_t len, int &out)
{
    if (at + len > s.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + len; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// A date and time as written, with months from 1 to 12. Check `hasTime` before using the time
// fields: "2024-03-05 14:xx:00" leaves hour at 14 with `hasTime` false.
struct WallTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasTime = false;
};

// "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss"; false for anything else.
bool ParseWallTime(const std::string &text, WallTime &t)
{
    // The length is tested first, which makes the fixed positions after it valid to read.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !ReadNumber(text, 0, 4, t.year) ||
        !ReadNumber(text, 5, 2, t.month) || !ReadNumber(text, 8, 2, t.day) || t.month < 1 || t.month > 12 ||
        t.day < 1 || t.day > 31)
        return false;
    // A missing or unreadable time does not fail the parse; the text then counts as a date only.
    // Anything after the seconds is ignored.
    t.hasTime = text.size() >= 19 && text[10] == ' ' && ReadNumber(text, 11, 2, t.hour) &&
        ReadNumber(text, 14, 2, t.minute) && ReadNumber(text, 17, 2, t.second);
    return true;
}

// The zero padding makes these texts sort by date, which AppendEvent relies on when it compares
// two of them.
std::string DateValue(int year, int month, int day)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
    return buffer;
}

// The trailing Z marks the value as UTC; moment 0 gives "19700101T000000Z".
std::string UtcValue(time_t moment)
{
    struct tm utc {};
    gmtime_r(&moment, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

// The moment of a local wall-clock time on this machine.
time_t LocalMoment(const WallTime &t)
{
    struct tm local {};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // -1 lets mktime find out whether daylight saving applied on that date. With 0, times in
    // summer would come out shifted by the clock change.
    local.tm_isdst = -1;
    return mktime(&local);
}

// The day after a date, by the calendar.
std::string NextDay(const WallTime &t)
{
    struct tm day {};
    day.tm_year = t.year - 1900;
    day.tm_mon = t.month - 1;
    day.tm_mday = t.day + 1;
    day.tm_hour = 12;  // away from any clock change
    // Day 30 of February 2024 becomes 1 March, so 2024-02-29 gives "20240301", and 31 December
    // rolls into the next year. timegm works in UTC, so the local zone plays no part.
    timegm(&day);      // normalises the fields
    return DateValue(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
}

// Any other flag, an empty one included, means not all-day.
bool IsAllDay(const Calendar &c)
{
    const wxString flag = c.allDay.Lower();
    return flag == "1" || flag == "yes" || flag == "true";
}

// A stable identifier: the same item exported twice gets the same UID, so
// importing both copies does not double it.
std::string Uid(const Calendar &c, size_t index, bool todo)
{
    // The start value and the multiplier are part of every identifier: changing either gives all
    // items new UIDs, and a calendar that already imported them would take them for new ones.
    uint64_t hash = 1469598103934665603ull;
    // The index keeps apart two items whose texts are all equal. Status, URL and the all-day flag
    // are left out, so completing a reminder does not change its UID.
    for (const std::string &part : {Utf8(c.title), Utf8(c.startDate), Utf8(c.endDate), Utf8(c.location),
                                    Utf8(c.description), std::to_string(index)}) {
        for (unsigned char ch : part) {
            hash ^= ch;
            hash *= 1099511628211ull;
        }
        // Closes each part with a byte that cannot occur in UTF-8, so that "ab" followed by "c"
        // hashes differently from "a" followed by "bc".
        hash ^= 0xff;
        hash *= 1099511628211ull;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s-%016llx", todo ? "todo" : "event", (unsigned long long)hash);
    return std::string(buffer) + "@restavio";
}

// An empty value writes no line at all, rather than a property without content.
void AppendText(std::string &out, const char *name, const wxString &value)
{
    if (!value.empty())
        AppendFoldedLine(out, std::string(name) + ":" + EscapeCardText(Utf8(value)));
}

void AppendEvent(std::string &out, const Calendar &c, size_t index, const std::string &stamp)
{
    AppendFoldedLine(out, "BEGIN:VEVENT");
    AppendFoldedLine(out, "UID:" + Uid(c, index, false));
    AppendFoldedLine(out, "DTSTAMP:" + stamp);
    WallTime start, end;
    const bool hasStart = ParseWallTime(Utf8(c.startDate), start);
    const bool hasEnd = ParseWallTime(Utf8(c.endDate), end);
    // A start without a time makes the event all-day even when the flag is not set, since there is
    // no hour to convert.
    if (hasStart && (IsAllDay(c) || !start.hasTime)) {
        // All-day: dates on the wall clock, the end day exclusive.
        AppendFoldedLine(out, "DTSTART;VALUE=DATE:" + DateValue(start.year, start.month, start.day));
        // The end date counts only when it is not before the start; otherwise the event lasts one
        // day. From 5 to 7 March 2024 DTEND is 20240308, and with no end date it is 20240306.
        const WallTime &last = hasEnd &&
                DateValue(end.year, end.month, end.day) >= DateValue(start.year, start.month, start.day)
            ? end
            : start;
        AppendFoldedLine(out, "DTEND;VALUE=DATE:" + NextDay(last));
    } else if (hasStart) {
        const time_t from = LocalMoment(start);
        AppendFoldedLine(out, "DTSTART:" + UtcValue(from));
        // An end without a time, or one before the start, is left out. Moments are compared rather
        // than texts, so a clock change between the two is taken into account.
        if (hasEnd && end.hasTime && LocalMoment(end) >= from)
            AppendFoldedLine(out, "DTEND:" + UtcValue(LocalMoment(end)));
    }
    AppendText(out, "SUMMARY", c.title);
    AppendText(out, "LOCATION", c.location);
    AppendText(out, "DESCRIPTION", c.description);
    if (!c.url.empty())
        AppendFoldedLine(out, "URL:" + Utf8(c.url));
    AppendFoldedLine(out, "END:VEVENT");
}

void AppendTodo(std::string &out, const Calendar &c, size_t index, const std::string &stamp)
{
    AppendFoldedLine(out, "BEGIN:VTODO");
    AppendFoldedLine(out, "UID:" + Uid(c, index, true));
    AppendFoldedLine(out, "DTSTAMP:" + stamp);
    AppendText(out, "SUMMARY", c.title);
    AppendText(out, "LOCATION", c.location);
    AppendText(out, "DESCRIPTION", c.description);
    WallTime due;
    // A reminder's due moment is in `startDate`; `endDate` only enters the UID. Without a readable
    // date the reminder is written with no DUE line. The all-day flag reduces a due time to its
    // date, and that date is not moved on by a day as an event's end is.
    if (ParseWallTime(Utf8(c.startDate), due)) {
        if (due.hasTime && !IsAllDay(c))
            AppendFoldedLine(out, "DUE:" + UtcValue(LocalMoment(due)));
        else
            AppendFoldedLine(out, "DUE;VALUE=DATE:" + DateValue(due.year, due.month, due.day));
    }
    // Only "Completed", in any case, counts as done; every other status, an empty one included, is
    // written as still open.
    const bool done = c.status.CmpNoCase("Completed") == 0;
    AppendFoldedLine(out, done ? "STATUS:COMPLETED" : "STATUS:NEEDS-ACTION");
    AppendFoldedLine(out, "END:VTODO");
}

}  // namespace

// Null entries are skipped, and an empty list still gives a complete calendar with no items.
std::string CalendarFile(const std::vector<const Calendar *> &items, bool todo, int64_t stamp)
{
    std::string out;
    AppendFoldedLine(out, "BEGIN:VCALENDAR");
    AppendFoldedLine(out, "VERSION:2.0");
    AppendFoldedLine(out,
                     "PRODID:-//" + Utf8(GetCompanyName()) + "//" + Utf8(GetProductName()) + " " +
                         Utf8(GetProductVersion()) + "//EN");
    AppendFoldedLine(out, "CALSCALE:GREGORIAN");
    // Converted once, so all items of one export carry the same DTSTAMP.
    const std::string stampValue = UtcValue(time_t(stamp));
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i])
            continue;
        // `i` is the position in the whole list, null entries included, and goes into the UID, so
        // a null entry does not shift the numbers of those after it.
        if (todo)
            AppendTodo(out, *items[i], i, stampValue);
        else
            AppendEvent(out, *items[i], i, stampValue);
    }
    AppendFoldedLine(out, "END:VCALENDAR");
    return out;
}
