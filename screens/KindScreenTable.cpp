// The screen's category rows. Column labels are msgids of the catalogues.
#include "KindScreenTable.h"

#include "DataWords.h"
#include "ItemModel.h"
#include "MessageText.h"
#include "NoteText.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// The grid's cell holds one line: the note's lines joined by a blank each.
wxString NoteLine(const wxString &html)
{
    wxString line;
    for (wxUniChar c : wxString::FromUTF8(NoteBodyText(html.utf8_string()))) {
        if (c != '\n')
            line += c;
        else if (!line.empty() && line.Last() != ' ')
            line += ' ';
    }
    return line;
}

std::vector<wxString> CallRow(const ZvBase *item)
{
    auto *call = static_cast<const CallHistory *>(item);
    wxString type = ShownDataWord(call->type);
    // Plain phone calls are the rule; only the others say how they went.
    if (!call->service.empty() && call->service != "Phone")
        type += " (" + ShownDataWord(call->service) + ")";
    return {call->name, call->address, call->date, type, call->duration};
}

wxString CallDate(const ZvBase *item)
{
    return static_cast<const CallHistory *>(item)->date;
}

wxString PropertyText(const ContactProperty &p)
{
    return p.label.empty() ? p.value : ShownDataWord(p.label) + ": " + p.value;
}

// Every value of the contact, "label: value" one after the other.
wxString ContactValues(const Contact &contact)
{
    wxString text;
    for (const ContactProperty *p : contact.properties) {
        if (!text.empty())
            text += "; ";
        text += PropertyText(*p);
    }
    return text;
}

std::vector<wxString> ContactRow(const ZvBase *item)
{
    auto *contact = static_cast<const Contact *>(item);
    return {contact->name,     contact->organization, contact->department,   contact->note,          contact->birthday,
            contact->jobTitle, contact->nickName,     contact->creationDate, ContactValues(*contact)};
}

wxString ContactDetails(const ZvBase *item)
{
    auto *contact = static_cast<const Contact *>(item);
    wxString text = contact->name.empty() ? _("(no name)") : contact->name;
    auto line = [&text](const char *label, const wxString &value) {
        if (!value.empty())
            text += "\n" + wxGetTranslation(label) + ": " + value;
    };
    line(wxTRANSLATE("Organization"), contact->organization);
    line(wxTRANSLATE("Department"), contact->department);
    line(wxTRANSLATE("Job Title"), contact->jobTitle);
    line(wxTRANSLATE("Nickname"), contact->nickName);
    line(wxTRANSLATE("Birthday"), contact->birthday);
    // Numbers, e-mails and addresses, one a line; an address keeps its lines.
    for (const ContactProperty *p : contact->properties)
        text += "\n" + PropertyText(*p);
    line(wxTRANSLATE("Note"), contact->note);
    return text;
}

std::vector<wxString> ConversationRow(const ZvBase *item)
{
    auto *chat = static_cast<const Sms *>(item);
    return {chat->another, chat->phone};
}

// A conversation is listed by its latest message.
wxString ConversationDate(const ZvBase *item)
{
    std::string_view latest;
    for (const Message &m : static_cast<const Sms *>(item)->messages)
        latest = std::max(latest, m.date());
    return ShownText(latest);
}

std::vector<ChatLine> ConversationLines(const ZvBase *item)
{
    std::vector<ChatLine> lines;
    const auto *chat = static_cast<const Sms *>(item);
    // Attachments read as their names here; the screen puts pictures in.
    lines.reserve(chat->messages.size());
    for (const Message &m : chat->messages) {
        // Only what a bubble shows becomes window text.
        size_t more = 0;
        wxString text = ShownText(MessageDisplayText(m), SkKindMessageWindow::kShownCharacters, more);
        lines.push_back(ChatLine{ShownText(m.date()), std::move(text), m.type != 0,
                                 chat->group ? ShownText(MessageSenderText(m)) : wxString()});
        lines.back().moreCharacters = more;
    }
    return lines;
}

std::vector<wxString> NoteRow(const ZvBase *item)
{
    auto *note = static_cast<const Note *>(item);
    // A locked note's text stays encrypted; an empty cell would look like an empty note.
    return {note->createDate, note->title, note->locked ? _("[Locked note]") : NoteLine(note->body)};
}

wxString NoteDate(const ZvBase *item)
{
    return static_cast<const Note *>(item)->createDate;
}

wxString NoteDetails(const ZvBase *item)
{
    auto *note = static_cast<const Note *>(item);
    wxString text = note->title;
    if (!note->createDate.empty())
        text += (text.empty() ? "" : "\n") + note->createDate;
    text += "\n\n";
    if (note->locked)
        return text + _("This note is locked with a password. Its text cannot be read from the backup.");
    return text + wxString::FromUTF8(NoteBodyText(note->body.utf8_string()));
}

std::vector<wxString> SafariRow(const ZvBase *item)
{
    auto *history = static_cast<const SafariHistory *>(item);
    return {history->title, ShownDataWord(history->type), history->url};
}

std::vector<wxString> EventRow(const ZvBase *item)
{
    auto *event = static_cast<const Calendar *>(item);
    return {event->title,     event->location, event->description, event->url,
            event->startDate, event->endDate,  event->area,        ShownDataWord(event->allDay)};
}

wxString StartDate(const ZvBase *item)
{
    return static_cast<const Calendar *>(item)->startDate;
}

std::vector<wxString> ReminderRow(const ZvBase *item)
{
    auto *reminder = static_cast<const Calendar *>(item);
    return {reminder->title,     reminder->location, reminder->description, ShownDataWord(reminder->status),
            reminder->startDate, reminder->area};
}

std::vector<wxString> MemoRow(const ZvBase *item)
{
    auto *memo = static_cast<const VoiceMemos *>(item);
    const wxString shown = memo->title.empty() ? memo->name : memo->title + " (" + memo->name + ")";
    return {shown, memo->date, memo->duration, memo->sizeText};
}

wxString MemoDate(const ZvBase *item)
{
    return static_cast<const VoiceMemos *>(item)->date;
}

// A photo the backup does not hold carries a note, which the picture cell
// shows greyed in place of the picture.
std::vector<wxString> PhotoRow(const ZvBase *item)
{
    const auto *photo = static_cast<const Photo *>(item);
    if (photo->missing)
        return {photo->fileName, _("Not in the backup")};
    return {photo->fileName};
}

// Pictures have their file's time only: as a date text it sorts like the others.
wxString PhotoDate(const ZvBase *item)
{
    const int64_t modified = static_cast<const Photo *>(item)->modified;
    return modified > 0 ? wxString::Format("%020lld", static_cast<long long>(modified)) : wxString();
}

// "12.5 KB" in bytes; -1 for another text.
double SizeValue(const wxString &text)
{
    double number = 0;
    wxString unit;
    if (!text.BeforeFirst(' ', &unit).ToCDouble(&number))
        return -1;
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    double factor = 1;
    for (const char *u : units) {
        if (unit == u)
            return number * factor;
        factor *= 1024;
    }
    return -1;
}

// Words compare without case; runs of digits by their value, so "Track 9"
// comes before "Track 10".
int CompareNatural(const wxString &a, const wxString &b)
{
    size_t i = 0, j = 0;
    while (i < a.length() && j < b.length()) {
        const wxUniChar ca = a[i], cb = b[j];
        if (wxIsdigit(ca) && wxIsdigit(cb)) {
            size_t ei = i, ej = j;
            while (ei < a.length() && a[ei] == '0')
                ++ei;
            while (ej < b.length() && b[ej] == '0')
                ++ej;
            size_t di = ei, dj = ej;
            while (di < a.length() && wxIsdigit(a[di]))
                ++di;
            while (dj < b.length() && wxIsdigit(b[dj]))
                ++dj;
            if (di - ei != dj - ej)
                return di - ei < dj - ej ? -1 : 1;
            const int digits = a.Mid(ei, di - ei).Cmp(b.Mid(ej, dj - ej));
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = di;
            j = dj;
            continue;
        }
        const wxUniChar la = wxTolower(ca), lb = wxTolower(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.length() || j < b.length())
        return i < a.length() ? 1 : -1;
    return 0;
}

}  // namespace

int CompareShownTexts(const wxString &a, const wxString &b, SortAs sort)
{
    // An empty value says nothing: it goes after the others.
    if (a.empty() != b.empty())
        return a.empty() ? 1 : -1;
    if (sort == SortAs::Size) {
        const double x = SizeValue(a), y = SizeValue(b);
        if (x != y)
            return x < y ? -1 : 1;
        return 0;
    }
    if (sort == SortAs::Date) {
        const int c = a.Cmp(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return CompareNatural(a, b);
}

const std::vector<KindScreenRow> &KindScreenRows()
{
    constexpr SortAs text = SortAs::Text;
    constexpr SortAs date = SortAs::Date;
    // clang-format off
    static const std::vector<KindScreenRow> rows = {
        {KindCallHistory, 0,
         {{wxTRANSLATE("Name"), text, false},
          {wxTRANSLATE("Phone Number"), text, false},
          {wxTRANSLATE("Date and Time"), date, false},
          {wxTRANSLATE("Type"), text, false},
          {wxTRANSLATE("Duration"), text, true}},
         0, nullptr, CallRow, CallDate, nullptr},
        // The pane under the list shows every number, e-mail and address.
        {KindContacts, 1,
         {{wxTRANSLATE("Name"), text, false},
          {wxTRANSLATE("Organization"), text, false},
          {wxTRANSLATE("Department"), text, false},
          {wxTRANSLATE("Note"), text, false},
          {wxTRANSLATE("Birthday"), date, false},
          {wxTRANSLATE("Job Title"), text, false},
          {wxTRANSLATE("Nickname"), text, false},
          {wxTRANSLATE("Created"), date, false},
          {wxTRANSLATE("Others"), text, true}},
         0, nullptr, ContactRow, nullptr, ContactDetails},
        // A narrow list: the conversation view fills the rest of the grid's place.
        {KindMessages, 2,
         {{wxTRANSLATE("Name"), text, false}, {wxTRANSLATE("Phone Number"), text, true}},
         280, ConversationLines, ConversationRow, ConversationDate, nullptr},
        {KindMessageAttachments, 3, {}, 0, nullptr, PhotoRow, PhotoDate, nullptr},
        {KindNotes, 4,
         {{wxTRANSLATE("Date and Time"), date, false},
          {wxTRANSLATE("Title"), text, false},
          {wxTRANSLATE("Contents"), text, true}},
         0, nullptr, NoteRow, NoteDate, NoteDetails},
        {KindSafari, 5,
         {{wxTRANSLATE("Title"), text, false}, {wxTRANSLATE("Type"), text, false}, {wxTRANSLATE("URL"), text, true}},
         0, nullptr, SafariRow, nullptr, nullptr},
        {KindCalendar, 6,
         {{wxTRANSLATE("Title"), text, false},
          {wxTRANSLATE("Location"), text, false},
          {wxTRANSLATE("Description"), text, false},
          {wxTRANSLATE("URL"), text, false},
          {wxTRANSLATE("Start"), date, false},
          {wxTRANSLATE("End"), date, false},
          {wxTRANSLATE("Time Zone"), text, false},
          {wxTRANSLATE("All Day"), text, true}},
         0, nullptr, EventRow, StartDate, nullptr},
        {KindReminders, 7,
         {{wxTRANSLATE("Title"), text, false},
          {wxTRANSLATE("Location"), text, false},
          {wxTRANSLATE("Description"), text, false},
          {wxTRANSLATE("Status"), text, false},
          {wxTRANSLATE("Start"), date, false},
          {wxTRANSLATE("Time Zone"), text, true}},
         0, nullptr, ReminderRow, StartDate, nullptr},
        {KindVoiceMemos, 8,
         {{wxTRANSLATE("Name"), text, true},
          {wxTRANSLATE("Date and Time"), date, false},
          {wxTRANSLATE("Duration"), text, false},
          {wxTRANSLATE("Size"), SortAs::Size, false}},
         0, nullptr, MemoRow, MemoDate, nullptr},
        {KindCameraRoll, 9, {}, 0, nullptr, PhotoRow, PhotoDate, nullptr},
        {KindPhotos, 10, {}, 0, nullptr, PhotoRow, PhotoDate, nullptr},
    };
    // clang-format on
    return rows;
}

const KindScreenRow *FindKindScreen(int kind)
{
    for (const KindScreenRow &row : KindScreenRows())
        if (row.kind == kind)
            return &row;
    return nullptr;
}

std::vector<wxString> KindRowTexts(int kind, const ZvBase *item)
{
    const KindScreenRow *row = FindKindScreen(kind);
    if (!row || !row->rowTexts || !item)
        return {};
    return row->rowTexts(item);
}
