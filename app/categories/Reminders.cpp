// Reminders: one row per reminder, a checklist page, an iCalendar file of to-dos.
#include "CategoryParts.h"

#include "Exporter.h"
#include "ItemModel.h"

#include <wx/intl.h>

// Presents reminders as a category by joining shared calendar code to settings of their own.
// MakeCalendar creates the items as Calendar objects, and the columns, the date callbacks and the
// cast in listDate all depend on that type. CalendarPageBody and CalendarIcsFile write the two
// exports, each called with true as its last argument.
const Category &RemindersCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindReminders;
        c.name = wxTRANSLATE("Reminders");
        c.fileName = "Reminders";
        c.word = "reminders";
        c.icon = "image/content/reminders.png";
        c.scanOrder = 4;
        c.formats = FormatHtml | FormatCsv | FormatIcs;
        c.makeItem = MakeCalendar;
        c.columns = {
            FieldColumn<Calendar, &Calendar::title>(wxTRANSLATE("Title")),
            FieldColumn<Calendar, &Calendar::location>(wxTRANSLATE("Location")),
            FieldColumn<Calendar, &Calendar::description>(wxTRANSLATE("Description")),
            WordColumn<Calendar, &Calendar::status>(wxTRANSLATE("Status")),
            FieldColumn<Calendar, &Calendar::startDate>(wxTRANSLATE("Start"), SortAs::Date),
            FieldColumn<Calendar, &Calendar::area>(wxTRANSLATE("Time Zone"), SortAs::Text, true),
        };
        // The list's date and the date callback below both read startDate, as the "Start" column
        // does, so a change of date field has to reach all three.
        c.listDate = [](const ZvBase *i) { return static_cast<const Calendar *>(i)->startDate; };
        c.date = FieldDate<Calendar, &Calendar::startDate>;
        c.searchTexts = CalendarSearchTexts;
        c.page = [](const ExportRequest &r, const PageContext &, std::string &out, ExportResult &) {
            CalendarPageBody(r, out, true);
        };
        c.ics = [](const ExportRequest &r, int64_t exportTime) { return CalendarIcsFile(r, exportTime, true); };
        return c;
    }();
    return category;
}
