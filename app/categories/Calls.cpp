// Call history: one row per call, newest first.
#include "CategoryParts.h"

#include "Exporter.h"
#include "HtmlPages.h"
#include "ItemModel.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

namespace {

// Turns call records of the device into CallHistory items and describes how they are listed,
// searched and exported. MakeItem copies the record's texts into an item; the columns, the search
// and the page later read those items and never the record. CallsCategory ties the functions
// together in one static object, built on the first call. The stored call type stays as the record
// gave it and is translated when it is shown.
ZvBase *MakeItem(plist_t d)
{
    auto *c = new CallHistory;
    c->name = RecordText(d, ZV_KEY_CALL_NAME);
    c->address = RecordText(d, ZV_KEY_CALL_ADDRESS);
    c->date = RecordText(d, ZV_KEY_CALL_DATE);
    c->type = RecordText(d, ZV_KEY_CALL_TYPE);
    c->duration = RecordText(d, ZV_KEY_CALL_DURATION);
    c->service = RecordText(d, ZV_KEY_CALL_SERVICE);
    return c;
}

// The cast is unchecked, so the item must be one that MakeItem above created.
const CallHistory &Call(const ZvBase *item)
{
    return *static_cast<const CallHistory *>(item);
}

// Type "Incoming" with service "Video" reads "Incoming (Video)"; with service "Phone" or none it
// reads "Incoming". The comparison uses the stored word, before translation.
wxString ShownType(const ZvBase *item)
{
    const CallHistory &call = Call(item);
    wxString type = ShownDataWord(call.type);
    // Plain phone calls are the rule; only the others say how they went.
    if (!call.service.empty() && call.service != "Phone")
        type += " (" + ShownDataWord(call.service) + ")";
    return type;
}

void Page(const ExportRequest &r, const PageContext &, std::string &out, ExportResult &)
{
    // The header cells and the row cells below are written separately, so a new or moved column
    // has to change in both.
    out += "<table class=\"list\">\n<thead><tr><th>" + PageWord("Date and Time") + "</th><th>" + PageWord("Name") +
        "</th><th>" + PageWord("Phone Number") + "</th><th>" + PageWord("Type") + "</th><th>" + PageWord("Duration") +
        "</th></tr></thead>\n<tbody>\n";
    for (const CallHistory *c : Chosen<CallHistory>(r))
        out += "<tr><td class=\"when\">" + PageText(c->date) + "</td><td>" + PageText(c->name) + "</td><td>" +
            PageText(c->address) + "</td><td>" + PageText(wxGetTranslation(c->type)) + "</td><td>" +
            PageText(c->duration) + "</td></tr>\n";
    out += "</tbody>\n</table>\n";
}

}  // namespace

const Category &CallsCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindCallHistory;
        // TRANSLATORS: a category of the tree; keep it short, the tree is narrow
        c.name = wxTRANSLATE("Call History");
        c.fileName = "Call History";
        c.word = "calls";
        c.icon = "image/content/call-history.png";
        c.scanOrder = 0;
        c.formats = FormatHtml | FormatCsv;
        c.makeItem = MakeItem;
        // The Type column has two readers: ShownType gives the translated word with the service,
        // the other the stored word as it is.
        c.columns = {
            FieldColumn<CallHistory, &CallHistory::name>(wxTRANSLATE("Name")),
            FieldColumn<CallHistory, &CallHistory::address>(wxTRANSLATE("Phone Number")),
            FieldColumn<CallHistory, &CallHistory::date>(wxTRANSLATE("Date and Time"), SortAs::Date),
            {wxTRANSLATE("Type"), SortAs::Text, false, ShownType, [](const ZvBase *i) { return Utf8(Call(i).type); }},
            FieldColumn<CallHistory, &CallHistory::duration>(wxTRANSLATE("Duration"), SortAs::Text, true),
        };
        c.listDate = [](const ZvBase *i) { return Call(i).date; };
        c.date = FieldDate<CallHistory, &CallHistory::date>;
        // Both pieces carry the same `who`, so a hit in the number is still shown under the
        // caller's name when there is one.
        c.searchTexts = [](const ZvBase *i, std::vector<SearchPiece> &out) {
            const CallHistory &call = Call(i);
            const wxString who = call.name.empty() ? call.address : call.name;
            AddSearchText(out, call.name, who);
            AddSearchText(out, call.address, who);
        };
        c.page = Page;
        return c;
    }();
    return category;
}
