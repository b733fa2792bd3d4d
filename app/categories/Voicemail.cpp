// Visual voicemail: one row per message, newest first; the page and the CSV
// list them, and the audio is copied under the date and the caller.
#include "CategoryParts.h"

#include "Exporter.h"
#include "HtmlExport.h"
#include "HtmlPages.h"
#include "ItemModel.h"
#include "Paths.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"

#include <wx/intl.h>

namespace {

// Turns voicemail records into grid rows, a table page, CSV cells and named audio copies.
// MakeVoicemail fills one VoicemailItem per record, and the callbacks get it back through Mail.
// Two states run through the code: an empty caller means a withheld number, and a set missing flag
// means the backup has no audio, in which case storedPath stays empty. Deleted messages are listed
// with the rest and marked.
class VoicemailItem : public ZvBase {
public:
    // The caller field appears under "Phone Number" and name under "Name"; either can be empty,
    // and the code that needs one label for a message takes name first, then caller.
    wxString date, caller, name, callback, duration, sizeText;
    std::string storedPath;  // the file system's bytes; "" when the backup lacks the audio
    int64_t modified = 0;
    bool deleted = false;
    bool missing = false;
};

// The cast is unchecked; the item must come from MakeVoicemail.
const VoicemailItem &Mail(const ZvBase *item)
{
    return *static_cast<const VoicemailItem *>(item);
}

ZvBase *MakeVoicemail(plist_t d)
{
    auto *v = new VoicemailItem;
    v->date = RecordText(d, ZV_KEY_VOICEMAIL_DATE);
    v->caller = RecordText(d, ZV_KEY_VOICEMAIL_CALLER);
    v->name = RecordText(d, ZV_KEY_VOICEMAIL_NAME);
    v->callback = RecordText(d, ZV_KEY_VOICEMAIL_CALLBACK);
    v->duration = RecordText(d, ZV_KEY_VOICEMAIL_DURATION);
    v->deleted = RecordFlag(d, ZV_KEY_VOICEMAIL_DELETED);
    v->missing = RecordFlag(d, ZV_KEY_VOICEMAIL_MISSING);
    // The path is not even looked up when the record says the audio is missing, so an empty
    // storedPath goes with that flag.
    v->storedPath = v->missing ? std::string() : RecordStoredPath(d);
    v->sizeText = SizeText(RecordUnsigned(d, ZV_KEY_FILE_SIZE));
    v->modified = int64_t(RecordUnsigned(d, ZV_KEY_FILE_MODIFIED));
    return v;
}

// "Withheld" for a caller without a number, translated for the window.
wxString ShownCaller(const ZvBase *item)
{
    return Mail(item).caller.empty() ? wxGetTranslation(wxTRANSLATE("Withheld")) : Mail(item).caller;
}

wxString ShownAudio(const ZvBase *item)
{
    return Mail(item).missing ? _("Not in the backup") : Mail(item).sizeText;
}

// The copy's name: the date and the caller, with nothing in it that could
// leave the folder or trouble another system ("2015-02-17 10.23.00 Emma.amr").
StoredMedia AudioFile(const ZvBase *item)
{
    const VoicemailItem &v = Mail(item);
    wxString name = v.date;
    // Colons become points before the general replacement below, which would turn them into
    // underscores: "10:23:00" is to read "10.23.00", not "10_23_00".
    name.Replace(":", ".");
    const wxString who = v.name.empty() ? v.caller : v.name;
    if (!who.empty())
        name += " " + who;
    // Reached only when date, name and caller are all empty, so that the copy is not called just
    // ".amr".
    if (name.empty())
        name = "voicemail";
    // Control characters and the characters reserved in file names are replaced one for one, so a
    // caller stored as "A/B" gives "A_B" and cannot add a folder level.
    for (wxString::iterator c = name.begin(); c != name.end(); ++c) {
        const wxUniChar ch = *c;
        if (ch < 0x20 || ch == 0x7F || wxString("/\\:*?\"<>|").Find(ch) != wxNOT_FOUND)
            *c = '_';
    }
    // Both ends are trimmed before the extension is added; otherwise a trailing blank in the
    // caller's name would stand in front of ".amr".
    return {name.Trim().Trim(false) + ".amr", v.storedPath, v.modified};
}

// The table's headings and cells are fixed here, apart from the category's column list, so a new
// column has to be added in both places to appear on the page. The audio's size and a missing file
// are not mentioned on the page.
void Page(const ExportRequest &r, const PageContext &, std::string &out, ExportResult &)
{
    out += "<table class=\"list\">\n<thead><tr><th>" + PageWord("Date and Time") + "</th><th>" + PageWord("Name") +
        "</th><th>" + PageWord("Phone Number") + "</th><th>" + PageWord("Duration") + "</th><th>" +
        PageWord("Deleted") + "</th></tr></thead>\n<tbody>\n";
    for (const VoicemailItem *v : Chosen<VoicemailItem>(r))
        out += "<tr><td class=\"when\">" + PageText(v->date) + "</td><td>" + PageText(v->name) + "</td><td>" +
            PageText(v->caller.empty() ? wxGetTranslation(wxTRANSLATE("Withheld")) : v->caller) + "</td><td>" +
            PageText(v->duration) + "</td><td>" + (v->deleted ? PageWord("Yes") : std::string()) + "</td></tr>\n";
    out += "</tbody>\n</table>\n";
}

}  // namespace

const Category &VoicemailCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindVoicemail;
        // TRANSLATORS: a category of the tree: the voice messages callers left
        c.name = wxTRANSLATE("Voicemail");
        c.fileName = "Voicemail";
        c.word = "voicemail";
        c.icon = "image/content/voicemail.png";
        c.scanOrder = 12;
        c.flags = CategoryMedia;
        c.formats = FormatHtml | FormatCsv | FormatMedia;
        c.makeItem = MakeVoicemail;
        c.storedMedia = AudioFile;
        // Window and CSV differ on purpose in some cells: a withheld caller reads "Withheld" in
        // the grid but is empty in the file, and a message that is not deleted is blank in the
        // grid but "No" in the file.
        c.columns = {
            FieldColumn<VoicemailItem, &VoicemailItem::date>(wxTRANSLATE("Date and Time"), SortAs::Date),
            FieldColumn<VoicemailItem, &VoicemailItem::name>(wxTRANSLATE("Name")),
            {wxTRANSLATE("Phone Number"), SortAs::Text, false, ShownCaller,
             [](const ZvBase *i) { return Utf8(Mail(i).caller); }},
            FieldColumn<VoicemailItem, &VoicemailItem::duration>(wxTRANSLATE("Duration")),
            {wxTRANSLATE("Deleted"), SortAs::Text, false,
             [](const ZvBase *i) { return Mail(i).deleted ? _("Yes") : wxString(); },
             [](const ZvBase *i) { return std::string(Mail(i).deleted ? "Yes" : "No"); }},
            {wxTRANSLATE("Size"), SortAs::Size, true, ShownAudio,
             [](const ZvBase *i) { return Mail(i).missing ? std::string("Not in the backup") : Utf8(Mail(i).sizeText); }},
        };
        c.listDate = [](const ZvBase *i) { return Mail(i).date; };
        c.date = FieldDate<VoicemailItem, &VoicemailItem::date>;
        c.searchTexts = [](const ZvBase *i, std::vector<SearchPiece> &out) {
            const VoicemailItem &v = Mail(i);
            // Both search texts get the same label: with the name "Emma" and the number 555, a
            // match in either one comes with "Emma".
            const wxString who = v.name.empty() ? v.caller : v.name;
            AddSearchText(out, v.name, who);
            AddSearchText(out, v.caller, who);
        };
        c.page = Page;
        return c;
    }();
    return category;
}
