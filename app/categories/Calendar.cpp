// Calendar events: one row per event, the page by day, an iCalendar file.
#include "CategoryParts.h"

#include "Exporter.h"
#include "ItemModel.h"

#include <wx/intl.h>

// Builds the description of the calendar events category once, on the first call, and returns a
// reference to that same object afterwards. Records become Calendar items through makeItem, the
// columns, dates and search read the fields of those items, and the page and iCalendar writers
// work from the export request.
const Category &CalendarCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindCalendar;
        // wxTRANSLATE marks the text for the catalogue but leaves it English, so this static
        // object does not freeze the language of the first call.
        c.name = wxTRANSLATE("Calendar");
        c.fileName = "Calendar";
        c.word = "calendar";
        c.icon = "image/content/calendar.png";
        c.scanOrder = 3;
        c.formats = FormatHtml | FormatCsv | FormatIcs;
        c.makeItem = MakeCalendar;
        c.columns = {
            FieldColumn<Calendar, &Calendar::title>(wxTRANSLATE("Title")),
            FieldColumn<Calendar, &Calendar::location>(wxTRANSLATE("Location")),
            FieldColumn<Calendar, &Calendar::description>(wxTRANSLATE("Description")),
            FieldColumn<Calendar, &Calendar::url>(wxTRANSLATE("URL")),
            FieldColumn<Calendar, &Calendar::startDate>(wxTRANSLATE("Start"), SortAs::Date),
            FieldColumn<Calendar, &Calendar::endDate>(wxTRANSLATE("End"), SortAs::Date),
            FieldColumn<Calendar, &Calendar::area>(wxTRANSLATE("Time Zone")),
            WordColumn<Calendar, &Calendar::allDay>(wxTRANSLATE("All Day"), true),
        };
        // The cast is unchecked: the item must be a Calendar.
        c.listDate = [](const ZvBase *i) { return static_cast<const Calendar *>(i)->startDate; };
        c.date = FieldDate<Calendar, &Calendar::startDate>;
        c.searchTexts = CalendarSearchTexts;
        c.page = [](const ExportRequest &r, const PageContext &, std::string &out, ExportResult &) {
            CalendarPageBody(r, out, false);
        };
        c.ics = [](const ExportRequest &r, int64_t exportTime) { return CalendarIcsFile(r, exportTime, false); };
        return c;
    }();
    return category;
}
