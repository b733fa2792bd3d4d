// Notes: one row per note; the pane under the list shows the whole text.
#include "CategoryParts.h"

#include "Exporter.h"
#include "HtmlExport.h"
#include "HtmlPages.h"
#include "ItemModel.h"
#include "NoteText.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

namespace {

// Turns the note records of a backup into grid rows, search texts, a details pane, CSV cells and
// an HTML page. NotesCategory() builds one static Category whose callbacks lead back to the
// helpers here: MakeItem creates a Note from a plist dictionary, and the other callbacks get that
// object back as a ZvBase. The body is stored as HTML and converted at each use, to plain text by
// NoteBodyText or to page markup by SanitizeNoteHtml. Each path that outputs the body tests the
// locked flag first.
ZvBase *MakeItem(plist_t d)
{
    auto *n = new Note;
    n->createDate = RecordText(d, ZV_KEY_NOTE_CREATE_DATE);
    n->title = RecordText(d, ZV_KEY_NOTE_TITLE);
    n->body = RecordText(d, ZV_KEY_NOTE_BODY);
    // The lock state arrives as text, and nothing but the exact word "YES" sets it; a missing or
    // different value leaves the note unlocked.
    n->locked = RecordText(d, ZV_KEY_NOTE_LOCKED) == "YES";
    n->deleted = RecordFlag(d, ZV_KEY_NOTE_DELETED);
    return n;
}

// The cast is unchecked, so the item must be one that MakeItem above created.
const Note &NoteOf(const ZvBase *item)
{
    return *static_cast<const Note *>(item);
}

// The grid's cell holds one line: the note's lines joined by a blank each.
wxString NoteLine(const wxString &html)
{
    wxString line;
    for (wxUniChar c : wxString::FromUTF8(NoteBodyText(html.utf8_string()))) {
        // A line break becomes a blank only after a character that is not a blank, so leading and
        // repeated breaks leave no gap: "\nMilk\n\nEggs" gives "Milk Eggs".
        if (c != '\n')
            line += c;
        else if (!line.empty() && line.Last() != ' ')
            line += ' ';
    }
    return line;
}

// A locked note's text stays encrypted; an empty cell would look like an empty note.
wxString ShownContents(const ZvBase *item)
{
    const Note &note = NoteOf(item);
    return note.locked ? _("[Locked note]") : NoteLine(note.body);
}

// Unlike the grid's cell, the CSV value keeps the note's line breaks.
std::string CsvContents(const ZvBase *item)
{
    const Note &note = NoteOf(item);
    return note.locked ? Utf8(_("[Locked note]")) : NoteBodyText(Utf8(note.body));
}

wxString Details(const ZvBase *item)
{
    const Note &note = NoteOf(item);
    wxString text = note.title;
    if (!note.createDate.empty())
        text += (text.empty() ? "" : "\n") + note.createDate;
    text += "\n\n";
    if (note.locked)
        return text + _("This note is locked with a password. Its text cannot be read from the backup.");
    return text + wxString::FromUTF8(NoteBodyText(note.body.utf8_string()));
}

void Page(const ExportRequest &r, const PageContext &, std::string &out, ExportResult &)
{
    for (const Note *n : Chosen<Note>(r)) {
        out += "<article class=\"note\">\n<h2>" + PageText(n->title) + "</h2>\n<p class=\"when\">" +
            PageText(n->createDate) + (n->deleted ? " &middot; " + PageText(_("Recently Deleted")) : std::string()) +
            "</p>\n<div class=\"body\">" +
            (n->locked ? EscapeHtml(Utf8(_("[Locked note]"))) : SanitizeNoteHtml(Utf8(n->body))) + "</div>\n</article>\n";
    }
}

}  // namespace

const Category &NotesCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindNotes;
        c.name = wxTRANSLATE("Notes");
        c.fileName = "Notes";
        c.word = "notes";
        c.icon = "image/content/notes.png";
        c.scanOrder = 1;
        c.formats = FormatHtml | FormatCsv;
        c.makeItem = MakeItem;
        // In a column with two functions, the first serves the window and the second the CSV: a
        // note that is not deleted has an empty cell but reads "No" in the file.
        c.columns = {
            FieldColumn<Note, &Note::createDate>(wxTRANSLATE("Date and Time"), SortAs::Date),
            FieldColumn<Note, &Note::title>(wxTRANSLATE("Title")),
            {wxTRANSLATE("Contents"), SortAs::Text, true, ShownContents, CsvContents},
            // A note in the trash is listed, and marked.
            {wxTRANSLATE("Recently Deleted"), SortAs::Text, false,
             [](const ZvBase *i) { return NoteOf(i).deleted ? _("Yes") : wxString(); },
             [](const ZvBase *i) { return std::string(NoteOf(i).deleted ? "Yes" : "No"); }},
        };
        c.listDate = [](const ZvBase *i) { return NoteOf(i).createDate; };
        c.date = FieldDate<Note, &Note::createDate>;
        c.searchTexts = [](const ZvBase *i, std::vector<SearchPiece> &out) {
            const Note &note = NoteOf(i);
            // A locked note gets an empty body here, which cannot start with its title, so the
            // note is still found by title.
            const wxString body = note.locked ? wxString() : wxString::FromUTF8(NoteBodyText(Utf8(note.body)));
            // A body mostly starts with the title: one text, found once.
            if (note.title.empty() || !body.StartsWith(note.title))
                AddSearchText(out, note.title);
            AddSearchText(out, body);
        };
        c.details = Details;
        c.page = Page;
        return c;
    }();
    return category;
}
