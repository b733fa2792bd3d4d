// Safari: history and bookmarks, one row each.
#include "CategoryParts.h"

#include "Exporter.h"
#include "HtmlPages.h"
#include "ItemModel.h"
#include "PlistText.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

namespace {

// Lists Safari history entries and bookmarks together, told apart by the stored type word.
// MakeItem fills the visit date and count for history alone, and Page relies on this: it prints
// the visit line only when a date is present. SafariCategory() ties both to the columns, the date
// callback and the search, which covers title and address.
ZvBase *MakeItem(plist_t d)
{
    auto *s = new SafariHistory;
    s->title = RecordText(d, ZV_KEY_SAFARI_TITLE);
    s->type = RecordText(d, ZV_KEY_SAFARI_TYPE);
    s->url = RecordText(d, ZV_KEY_SAFARI_URL);
    // A bookmark's date is only the moment it was read, and its count made up.
    if (s->type == "history") {
        s->lastVisited = RecordText(d, ZV_KEY_SAFARI_LAST_VISITED);
        // The count can be an integer node, which is formatted as a number, or something else,
        // which goes to PlistText; that includes a null node when the key is absent.
        plist_t count = RecordItem(d, ZV_KEY_SAFARI_VISIT_COUNT);
        if (count && plist_get_node_type(count) == PLIST_UINT)
            s->visits = wxString::Format("%llu",
                                         static_cast<unsigned long long>(RecordUnsigned(d, ZV_KEY_SAFARI_VISIT_COUNT)));
        else
            s->visits = PlistText(count);  // older history lists keep the stored text
    }
    return s;
}

void Page(const ExportRequest &r, const PageContext &, std::string &out, ExportResult &)
{
    out += "<ul class=\"links\">\n";
    for (const SafariHistory *s : Chosen<SafariHistory>(r)) {
        // The item keeps the type as stored, because MakeItem compares it with "history"; it
        // passes through ShownDataWord only for display.
        out += "<li><span class=\"kind\">" + PageText(ShownDataWord(s->type)) + "</span> ";
        // Without a title the line break goes too, so the address follows the kind directly.
        out += s->title.empty() ? std::string() : PageText(s->title) + "<br>";
        out += "<span class=\"url\">" + LinkifiedText(Utf8(s->url)) + "</span>";
        // The date decides, not the type: an entry without a last visit shows no count either.
        if (!s->lastVisited.empty())
            out += "<br>" +
                PageText(wxGetTranslation("Last visited") + ": " + s->lastVisited + wxString::FromUTF8(" \u00b7 ") +
                         wxGetTranslation("Visits") + ": " + s->visits);
        out += "</li>\n";
    }
    out += "</ul>\n";
}

}  // namespace

const Category &SafariCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindSafari;
        c.name = wxTRANSLATE("Safari");
        c.fileName = "Safari";
        c.word = "safari";
        c.icon = "image/content/safari.png";
        c.scanOrder = 2;
        c.formats = FormatHtml | FormatCsv;
        c.makeItem = MakeItem;
        c.columns = {
            FieldColumn<SafariHistory, &SafariHistory::title>(wxTRANSLATE("Title")),
            WordColumn<SafariHistory, &SafariHistory::type>(wxTRANSLATE("Type")),
            FieldColumn<SafariHistory, &SafariHistory::url>(wxTRANSLATE("URL"), SortAs::Text, true),
            FieldColumn<SafariHistory, &SafariHistory::lastVisited>(wxTRANSLATE("Last visited"), SortAs::Date),
            FieldColumn<SafariHistory, &SafariHistory::visits>(wxTRANSLATE("Visits")),
        };
        c.page = Page;
        // Bookmarks have an empty date here, since MakeItem leaves lastVisited unset for them.
        c.date = FieldDate<SafariHistory, &SafariHistory::lastVisited>;
        c.searchTexts = [](const ZvBase *i, std::vector<SearchPiece> &out) {
            const auto *visit = static_cast<const SafariHistory *>(i);
            AddSearchText(out, visit->title);
            AddSearchText(out, visit->url);
        };
        return c;
    }();
    return category;
}
