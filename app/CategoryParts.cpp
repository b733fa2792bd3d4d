// The parts that several category descriptions share.
#include "CategoryParts.h"

#include "DateRange.h"
#include "ExportItems.h"
#include "HtmlExport.h"
#include "HtmlPages.h"
#include "Exporter.h"
#include "ICalendarFormat.h"
#include "ItemModel.h"
#include "Paths.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

// The caller owns the new item. Its size is turned into text here, while the time stays a number,
// 0 or less meaning unknown to PhotoListDate.
ZvBase *MakePhoto(plist_t d)
{
    auto *p = new Photo;
    p->fileName = RecordText(d, ZV_KEY_PHOTO_FILE_NAME);
    p->path = RecordText(d, ZV_KEY_FILE_PATH);
    p->storedPath = RecordStoredPath(d);
    p->sizeText = SizeText(RecordUnsigned(d, ZV_KEY_FILE_SIZE));
    p->modified = int64_t(RecordUnsigned(d, ZV_KEY_FILE_MODIFIED));
    p->missing = RecordFlag(d, ZV_KEY_PHOTO_MISSING);
    return p;
}

// Serves events and reminders alike. Each field is kept as text, also the all-day mark, so
// CalendarPageBody has to recognise its spellings.
ZvBase *MakeCalendar(plist_t d)
{
    auto *c = new Calendar;
    c->title = RecordText(d, ZV_KEY_CALENDAR_TITLE);
    c->location = RecordText(d, ZV_KEY_CALENDAR_LOCATION);
    c->description = RecordText(d, ZV_KEY_CALENDAR_DESCRIPTION);
    c->url = RecordText(d, ZV_KEY_CALENDAR_URL);
    c->startDate = RecordText(d, ZV_KEY_CALENDAR_START_DATE);
    c->endDate = RecordText(d, ZV_KEY_CALENDAR_END_DATE);
    c->area = RecordText(d, ZV_KEY_CALENDAR_AREA);
    c->allDay = RecordText(d, ZV_KEY_CALENDAR_ALL_DAY);
    c->status = RecordText(d, ZV_KEY_CALENDAR_STATUS);
    return c;
}

void AddSearchText(std::vector<SearchPiece> &out, const wxString &text, const wxString &who)
{
    // Skipped even when a person is given: a piece without text has nothing to match.
    if (text.empty())
        return;
    // Date and part keep their defaults, so the piece stands for the item itself and takes the
    // item's date.
    SearchPiece piece;
    piece.text = Utf8(text);
    piece.who = Utf8(who);
    out.push_back(std::move(piece));
}

void CalendarSearchTexts(const ZvBase *item, std::vector<SearchPiece> &out)
{
    // The cast is not checked; only a category whose maker is MakeCalendar may use this function.
    const auto *event = static_cast<const Calendar *>(item);
    AddSearchText(out, event->title);
    AddSearchText(out, event->location);
}

std::vector<CategoryColumn> PhotoColumns()
{
    // Both columns leave the CSV function null, so they appear in the grid only. The name takes
    // the width that the note leaves.
    return {{wxTRANSLATE("Name"), SortAs::Text, true,
             [](const ZvBase *item) { return static_cast<const Photo *>(item)->fileName; }, nullptr},
            {wxTRANSLATE("Note"), SortAs::Text, false,
             [](const ZvBase *item) {
                 return static_cast<const Photo *>(item)->missing ? _("Not in the backup") : wxString();
             },
             nullptr}};
}

// Pictures have their file's time only: as a date text it sorts like the others.
wxString PhotoListDate(const ZvBase *item)
{
    const int64_t modified = static_cast<const Photo *>(item)->modified;
    // Padded to 20 digits so that comparing texts gives the order of the numbers: 999999999
    // becomes 00000000000999999999 and sorts before 00000000001000000000, while unpadded its 9
    // would come after the 1. Unknown times give "".
    return modified > 0 ? wxString::Format("%020lld", static_cast<long long>(modified)) : wxString();
}

// Gives a category without name, word, icon or scan order; these keep their empty defaults until
// the caller sets them.
Category PictureCategory(RecoveryKind kind)
{
    Category c;
    c.kind = kind;
    c.flags = CategoryPicture | CategoryMedia;
    c.formats = FormatMedia;
    c.makeItem = MakePhoto;
    c.columns = PhotoColumns();
    c.listDate = PhotoListDate;
    // Unlike the padded number of listDate, this is a real date text, which a date range can be
    // compared with.
    c.date = [](const ZvBase *item) { return LocalDateTime(static_cast<const Photo *>(item)->modified); };
    c.searchTexts = [](const ZvBase *item, std::vector<SearchPiece> &out) {
        AddSearchText(out, static_cast<const Photo *>(item)->fileName);
    };
    return c;
}

void CalendarPageBody(const ExportRequest &r, std::string &out, bool reminders)
{
    // A value no date text has, so the first event opens a heading even when it is undated and its
    // day is "".
    std::string day = "\x01";
    for (const Calendar *c : Chosen<Calendar>(r)) {
        const std::string thisDay = PageDate(c->startDate);
        // A heading is written whenever the day differs from the previous event's. The events must
        // therefore come grouped by day: days 1, 1, 2 give two headings, but 1, 2, 1 give three.
        if (!reminders && thisDay != day) {
            day = thisDay;
            out += "<div class=\"day\">" + (day.empty() ? PageWord("No date") : EscapeHtml(day)) + "</div>\n";
        }
        out += "<section class=\"event\">\n<h2>";
        // Compares the stored English word; the translation is applied only to the status shown
        // below, so the box is right in every language.
        if (reminders)
            out += c->status.CmpNoCase("Completed") == 0 ? "&#9745; " : "&#9744; ";
        out += PageText(c->title) + "</h2>\n<dl>\n";
        if (reminders) {
            PageField(out, "Due", c->startDate);
            PageField(out, "Status", wxGetTranslation(c->status));
        } else {
            // Besides the mark itself, a start of 10 characters counts as all day: "YYYY-MM-DD" is
            // 10 long, with a time it is 19.
            const bool allDay = c->allDay == "1" || c->allDay.CmpNoCase("yes") == 0 || c->startDate.length() == 10;
            // Only the first 10 characters, the day, are shown. An end that is missing or on the
            // starting day gives a single date, any other a range of two.
            if (allDay)
                PageField(out, "All Day",
                          c->endDate.empty() || c->endDate.Left(10) == c->startDate.Left(10)
                              ? c->startDate.Left(10)
                              // UTF-8 spelled out: a narrow literal is read in the C locale
                              : c->startDate.Left(10) + wxString::FromUTF8(" \u2013 ") + c->endDate.Left(10));
            else {
                PageField(out, "Start", c->startDate);
                PageField(out, "End", c->endDate);
            }
        }
        PageField(out, "Location", c->location);
        PageField(out, "Description", c->description);
        PageField(out, "URL", c->url);
        PageField(out, "Time Zone", c->area);
        out += "</dl>\n</section>\n";
    }
}

std::string CalendarIcsFile(const ExportRequest &r, int64_t exportTime, bool reminders)
{
    // Takes the items through the same Chosen call as the page, so both formats hold the same
    // selection.
    return CalendarFile(Chosen<Calendar>(r), reminders, exportTime);
}
