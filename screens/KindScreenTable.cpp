// The screen's category rows. Column labels are msgids of the catalogues.
#include "KindScreenTable.h"

#include "ItemModel.h"
#include "MessageText.h"

#include <wx/intl.h>

namespace {

// A note's body is stored as HTML. Its page shows it as HTML; a grid cell
// would show the raw markup, so the cell gets the text between the tags.
wxString PlainText(const wxString &html)
{
    wxString text;
    text.reserve(html.length());
    bool inTag = false;
    for (wxUniChar c : html) {
        if (c == '<') {
            inTag = true;
            if (!text.empty() && text.Last() != ' ')
                text += ' ';
        } else if (c == '>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            text += (c == '\n' || c == '\r' || c == '\t') ? wxUniChar(' ') : c;
        }
    }
    text.Replace("&nbsp;", " ");
    text.Replace("&lt;", "<");
    text.Replace("&gt;", ">");
    text.Replace("&quot;", "\"");
    text.Replace("&#39;", "'");
    text.Replace("&amp;", "&");
    return text.Trim(true).Trim(false);
}

// The library's call types and services, marked so the catalogues carry them.
[[maybe_unused]] const char *const kCallWords[] = {
    wxTRANSLATE("Incoming"), wxTRANSLATE("Outgoing"),       wxTRANSLATE("Missed"),        wxTRANSLATE("Unknown"),
    wxTRANSLATE("Phone"),    wxTRANSLATE("FaceTime Audio"), wxTRANSLATE("FaceTime Video")};

std::vector<wxString> CallRow(const ZvBase *item)
{
    auto *call = static_cast<const CallHistory *>(item);
    wxString type = wxGetTranslation(call->type);
    // Plain phone calls are the rule; only the others say how they went.
    if (!call->service.empty() && call->service != "Phone")
        type += " (" + wxGetTranslation(call->service) + ")";
    return {call->name, call->address, call->date, type, call->duration};
}

// Every value of the contact, "label: value" one after the other.
wxString ContactValues(const Contact &contact)
{
    wxString text;
    for (const ContactProperty *p : contact.properties) {
        if (!text.empty())
            text += "; ";
        text += p->label.empty() ? p->value : p->label + ": " + p->value;
    }
    return text;
}

std::vector<wxString> ContactRow(const ZvBase *item)
{
    auto *contact = static_cast<const Contact *>(item);
    return {contact->name,     contact->organization, contact->department,   contact->note,          contact->birthday,
            contact->jobTitle, contact->nickName,     contact->creationDate, ContactValues(*contact)};
}

std::vector<wxString> ConversationRow(const ZvBase *item)
{
    auto *chat = static_cast<const Sms *>(item);
    return {chat->another, chat->phone};
}

std::vector<ChatLine> ConversationLines(const ZvBase *item)
{
    std::vector<ChatLine> lines;
    const auto *chat = static_cast<const Sms *>(item);
    // Attachments read as their names here; the screen puts pictures in.
    lines.reserve(chat->messages.size());
    for (const Message &m : chat->messages)
        lines.push_back(ChatLine{ShownText(m.date()), ShownText(MessageDisplayText(m)), m.type != 0,
                                 chat->group ? ShownText(MessageSenderText(m)) : wxString()});
    return lines;
}

std::vector<wxString> NoteRow(const ZvBase *item)
{
    auto *note = static_cast<const Note *>(item);
    // A locked note's text stays encrypted; an empty cell would look like an empty note.
    return {note->createDate, note->title, note->locked ? _("[Locked note]") : PlainText(note->body)};
}

std::vector<wxString> SafariRow(const ZvBase *item)
{
    auto *history = static_cast<const SafariHistory *>(item);
    return {history->title, history->type, history->url};
}

std::vector<wxString> EventRow(const ZvBase *item)
{
    auto *event = static_cast<const Calendar *>(item);
    return {event->title,     event->location, event->description, event->url,
            event->startDate, event->endDate,  event->area,        event->allDay};
}

std::vector<wxString> ReminderRow(const ZvBase *item)
{
    auto *reminder = static_cast<const Calendar *>(item);
    return {reminder->title,  reminder->location,  reminder->description,
            reminder->status, reminder->startDate, reminder->area};
}

std::vector<wxString> MemoRow(const ZvBase *item)
{
    auto *memo = static_cast<const VoiceMemos *>(item);
    const wxString shown = memo->title.empty() ? memo->name : memo->title + " (" + memo->name + ")";
    return {shown, memo->date, memo->duration, memo->sizeText, memo->path};
}

}  // namespace

const std::vector<KindScreenRow> &KindScreenRows()
{
    static const std::vector<KindScreenRow> rows = {
        {KindCallHistory,
         0,
         {{wxTRANSLATE("Name"), 140},
          {wxTRANSLATE("Phone Number"), 150},
          {wxTRANSLATE("Date Time"), 130},
          {wxTRANSLATE("Type"), 100},
          {wxTRANSLATE("Duration"), 102}},
         0,
         0,
         nullptr,
         CallRow},
        {KindContacts,
         1,
         {{wxTRANSLATE("Name"), 140},
          {wxTRANSLATE("Organization"), 100},
          {wxTRANSLATE("Department"), 130},
          {wxTRANSLATE("Note"), 140},
          {wxTRANSLATE("Birthday"), 100},
          {wxTRANSLATE("Job Title"), 100},
          {wxTRANSLATE("Nick Name"), 100},
          {wxTRANSLATE("Create Date"), 140},
          {wxTRANSLATE("Others"), 100}},
         0,
         0,
         nullptr,
         ContactRow},
        // A narrow list: the conversation view fills the rest of the grid's place.
        {KindMessages,
         2,
         {{wxTRANSLATE("Name"), 140}, {wxTRANSLATE("Phone Number"), 140}},
         0,
         280,
         ConversationLines,
         ConversationRow},
        {KindMessageAttachments, 3, {}, 0, 0, nullptr, nullptr},
        {KindNotes,
         4,
         {{wxTRANSLATE("Date Time"), 144}, {wxTRANSLATE("Title"), 200}, {wxTRANSLATE("Contents"), -344}},
         0,
         0,
         nullptr,
         NoteRow},
        {KindSafari,
         5,
         {{wxTRANSLATE("Title"), 260}, {wxTRANSLATE("Type"), 80}, {wxTRANSLATE("Url"), -344}},
         0,
         0,
         nullptr,
         SafariRow},
        {KindCalendar,
         6,
         {{wxTRANSLATE("Title"), 140},
          {wxTRANSLATE("Location"), 100},
          {wxTRANSLATE("Description"), 130},
          {wxTRANSLATE("Url"), 150},
          {wxTRANSLATE("Start Date Time"), 140},
          {wxTRANSLATE("End Date Time"), 140},
          {wxTRANSLATE("Area"), 102},
          {wxTRANSLATE("All Day"), 102}},
         0,
         0,
         nullptr,
         EventRow},
        {KindReminders,
         7,
         {{wxTRANSLATE("Title"), 140},
          {wxTRANSLATE("Location"), 100},
          {wxTRANSLATE("Description"), 130},
          {wxTRANSLATE("Status"), 102},
          {wxTRANSLATE("Start Date Time"), 140},
          {wxTRANSLATE("Area"), 102}},
         0,
         0,
         nullptr,
         ReminderRow},
        // The stored file's path rides along in a hidden column.
        {KindVoiceMemos,
         8,
         {{wxTRANSLATE("Name"), -380},
          {wxTRANSLATE("Date Time"), 150},
          {wxTRANSLATE("Duration"), 130},
          {wxTRANSLATE("Size"), 100}},
         1,
         0,
         nullptr,
         MemoRow},
        {KindCameraRoll, 9, {}, 0, 0, nullptr, nullptr},
        {KindPhotos, 10, {}, 0, 0, nullptr, nullptr},
    };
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
