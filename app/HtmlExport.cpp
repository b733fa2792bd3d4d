// HTML pages of the text categories. Cell texts come from other people, so
// they are written as text; only a note's own formatting survives, through a
// fixed list of harmless tags.
#include "HtmlExport.h"

#include "MessageText.h"
#include "Paths.h"
#include "Tasks.h"
#include "ZVTool.h"

#include <wx/intl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {

std::string Utf8(const wxString &s)
{
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

std::string Tr(const char *english)
{
    return Utf8(wxGetTranslation(english));
}

std::string Num(int n)
{
    return std::to_string(n);
}

// The header row: translated texts, escaped like every other cell.
void HeaderRow(std::vector<std::string> &rows, std::initializer_list<const char *> english)
{
    std::vector<std::string> cells;
    for (const char *e : english)
        cells.push_back(EscapeHtml(Tr(e)));
    BuildRow(rows, true, cells);
}

template <class T>
const T *ItemAt(const ExportRequest &r, int32_t index)
{
    if (!r.items || index < 0 || size_t(index) >= r.items->size())
        return nullptr;
    return static_cast<const T *>((*r.items)[size_t(index)]);
}

void Finish(const ExportRequest &r, const std::vector<std::string> &rows, const char *title,
            const char *pageName)
{
    const std::string page = Utf8(r.folder) + Tr(pageName);
    WritePage(rows, title, Utf8(GetTemplatePath()), page);
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Tags a note keeps: block and inline formatting, line breaks and lists.
// Written back without any attribute.
const char *const kAllowedTags[] = {
    "b", "strong", "i", "em", "u", "s", "strike", "del", "ins", "sub", "sup", "small", "big",
    "tt", "code", "pre", "blockquote", "p", "div", "span", "br", "hr", "ul", "ol", "li",
    "h1", "h2", "h3", "h4", "h5", "h6"};

bool IsAllowedTag(const std::string &name)
{
    for (const char *t : kAllowedTags)
        if (name == t)
            return true;
    return false;
}

bool IsVoidTag(const std::string &name)
{
    return name == "br" || name == "hr";
}

// Length of a character reference at `s` ("&amp;", "&#39;", "&#x1F600;"), or 0.
size_t EntityLength(const std::string &s, size_t at)
{
    size_t i = at + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex)
            ++i;
        const size_t start = i;
        while (i < s.size() && (hex ? std::isxdigit((unsigned char)s[i]) : std::isdigit((unsigned char)s[i])))
            ++i;
        if (i == start || i - start > 8)
            return 0;
    } else {
        const size_t start = i;
        while (i < s.size() && IsNameChar(s[i]))
            ++i;
        if (i == start || i - start > 32)
            return 0;
    }
    return i < s.size() && s[i] == ';' ? i + 1 - at : 0;
}

void AppendEscaped(std::string &out, char c)
{
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c; break;
    }
}

}  // namespace

std::string EscapeHtml(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (char c : utf8)
        AppendEscaped(out, c);
    return out;
}

std::string EscapeHtml(const wxString &text)
{
    return EscapeHtml(Utf8(text));
}

std::string SanitizeNoteHtml(const std::string &in)
{
    std::string out;
    std::vector<std::string> open;  // tags opened and not closed yet
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '&') {
            const size_t len = EntityLength(in, i);
            if (len) {
                out.append(in, i, len);
                i += len;
            } else {
                out += "&amp;";
                ++i;
            }
            continue;
        }
        if (c != '<') {
            AppendEscaped(out, c);
            ++i;
            continue;
        }
        // A tag: '<', an optional '/', a name, then anything up to '>'.
        size_t j = i + 1;
        const bool closing = j < in.size() && in[j] == '/';
        if (closing)
            ++j;
        std::string name;
        while (j < in.size() && IsNameChar(in[j]))
            name += char(std::tolower((unsigned char)in[j++]));
        const size_t end = in.find('>', j);
        const bool nameEnds = j < in.size() && (in[j] == '>' || in[j] == '/' || std::isspace((unsigned char)in[j]));
        if (name.empty() || end == std::string::npos || !nameEnds || !IsAllowedTag(name)) {
            AppendEscaped(out, c);  // not a tag we keep: shown as text
            ++i;
            continue;
        }
        i = end + 1;
        if (IsVoidTag(name)) {
            if (!closing)
                out += "<" + name + ">";
            continue;
        }
        if (!closing) {
            out += "<" + name + ">";
            open.push_back(name);
            continue;
        }
        // Close only what is open, and whatever was opened inside it.
        size_t k = open.size();
        while (k > 0 && open[k - 1] != name)
            --k;
        if (k == 0)
            continue;
        while (open.size() >= k) {
            out += "</" + open.back() + ">";
            open.pop_back();
        }
    }
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out;
}

void BuildRow(std::vector<std::string> &rows, bool header, const std::vector<std::string> &cells)
{
    if (cells.empty())
        return;
    const char *open = header ? "<th>" : "<td>";
    const char *close = header ? "</th>" : "</td>";
    std::string row = "<tr>";
    for (const std::string &cell : cells)
        row += open + cell + close;
    row += "</tr>";
    rows.push_back(std::move(row));
}

bool WritePage(const std::vector<std::string> &rows, const std::string &title,
               const std::string &templatePath, const std::string &pagePath)
{
    std::string text;
    {
        ZVFile in{ZVOpenFile(templatePath.c_str(), "r")};
        if (!in)
            return false;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
            text.append(chunk, n);
        if (std::ferror(in.get()))
            return false;
    }
    ZVFile out{ZVOpenFile(pagePath.c_str(), "w")};
    if (!out)
        return false;

    std::string page;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        const std::string line = text.substr(start, nl - start);
        start = nl + 1;
        page += line;
        page += '\n';
        if (line.find("<title") != std::string::npos) {
            page += title;
            page += '\n';
        } else if (line.find("<table") != std::string::npos) {
            for (const std::string &row : rows) {
                page += row;
                page += '\n';
            }
        }
    }
    bool ok = std::fwrite(page.data(), 1, page.size(), out.get()) == page.size();
    ok = (std::fclose(out.release()) == 0) && ok;
    if (!ok)
        ::unlink(pagePath.c_str());  // a cut-off page would look complete
    return ok;
}

void ExportCallHistoryPage(const ExportRequest &r)
{
    if (r.selected.empty())
        return;
    std::vector<std::string> rows;
    HeaderRow(rows, {wxTRANSLATE("Name"), wxTRANSLATE("Phone Number"), wxTRANSLATE("Date Time"), wxTRANSLATE("Type"), wxTRANSLATE("Duration")});
    for (int32_t index : r.selected)
        if (const auto *c = ItemAt<CallHistory>(r, index))
            BuildRow(rows, false, {EscapeHtml(c->name), EscapeHtml(c->address), EscapeHtml(c->date),
                                   EscapeHtml(c->type), EscapeHtml(c->duration)});
    // TRANSLATORS: file name of an exported page; keep the leading slash, no other slash
    Finish(r, rows, "Call History", wxTRANSLATE("/Call History.html"));
}

void ExportContactsPage(const ExportRequest &r)
{
    if (r.selected.empty())
        return;
    std::vector<std::string> rows;
    HeaderRow(rows, {wxTRANSLATE("ID"), wxTRANSLATE("Name"), wxTRANSLATE("Organization"), wxTRANSLATE("Department"), wxTRANSLATE("Note"), wxTRANSLATE("Birthday"), wxTRANSLATE("Job Title"),
                     wxTRANSLATE("Nick Name"), wxTRANSLATE("Create Date"), wxTRANSLATE("Type"), wxTRANSLATE("Value")});
    for (size_t p = 0; p < r.selected.size(); ++p) {
        const auto *c = ItemAt<Contact>(r, r.selected[p]);
        if (!c)
            continue;
        BuildRow(rows, false, {Num(int(p) + 1), EscapeHtml(c->name), EscapeHtml(c->organization),
                               EscapeHtml(c->department), EscapeHtml(c->note), EscapeHtml(c->birthday),
                               EscapeHtml(c->jobTitle), EscapeHtml(c->nickName),
                               EscapeHtml(c->creationDate), "-", "-"});
        for (const ContactProperty *prop : c->properties) {
            std::vector<std::string> cells(9);
            cells.push_back(EscapeHtml(prop->label));
            cells.push_back(EscapeHtml(prop->value));
            BuildRow(rows, false, cells);
        }
    }
    // TRANSLATORS: file name of an exported page; keep the leading slash, no other slash
    Finish(r, rows, "Contacts", wxTRANSLATE("/Contacts.html"));
}

void ExportMessagesPage(const ExportRequest &r)
{
    if (r.selected.empty())
        return;
    std::vector<std::string> rows;
    HeaderRow(rows, {wxTRANSLATE("ID"), wxTRANSLATE("Name"), wxTRANSLATE("Phone Number"), wxTRANSLATE("Message"), wxTRANSLATE("Date Time"), wxTRANSLATE("Type"), wxTRANSLATE("Text")});
    for (size_t p = 0; p < r.selected.size(); ++p) {
        const auto *s = ItemAt<Sms>(r, r.selected[p]);
        if (!s)
            continue;
        BuildRow(rows, false, {Num(int(p) + 1), EscapeHtml(s->another), EscapeHtml(s->phone), "-&gt;",
                               "-", "-", "-"});
        // In a group, a received message's row names its sender.
        for (const Message *m : s->messages)
            BuildRow(rows, false, {"", s->group ? EscapeHtml(MessageSenderText(*m)) : std::string(), "", "-&gt;",
                                   EscapeHtml(m->date), m->type != 0 ? "Sent" : "Received",
                                   EscapeHtml(MessageDisplayText(*m))});
    }
    // TRANSLATORS: file name of an exported page; keep the leading slash, no other slash
    Finish(r, rows, "Messages", wxTRANSLATE("/Messages.html"));
}

void ExportNotesPage(const ExportRequest &r)
{
    if (r.selected.empty())
        return;
    std::vector<std::string> rows;
    HeaderRow(rows, {wxTRANSLATE("Date Time"), wxTRANSLATE("Title"), wxTRANSLATE("Contents")});
    for (int32_t index : r.selected)
        if (const auto *n = ItemAt<Note>(r, index))
            BuildRow(rows, false, {EscapeHtml(n->createDate), EscapeHtml(n->title),
                                   n->locked ? EscapeHtml(_("[Locked note]")) : SanitizeNoteHtml(Utf8(n->body))});
    // TRANSLATORS: file name of an exported page; keep the leading slash, no other slash
    Finish(r, rows, "Notes", wxTRANSLATE("/Notes.html"));
}

void ExportSafariPage(const ExportRequest &r)
{
    if (r.selected.empty())
        return;
    std::vector<std::string> rows;
    HeaderRow(rows, {wxTRANSLATE("Title"), wxTRANSLATE("Type"), wxTRANSLATE("Url")});
    for (int32_t index : r.selected)
        if (const auto *s = ItemAt<SafariHistory>(r, index))
            BuildRow(rows, false, {EscapeHtml(s->title), EscapeHtml(s->type), EscapeHtml(s->url)});
    // TRANSLATORS: file name of an exported page; keep the leading slash, no other slash
    Finish(r, rows, "Safari", wxTRANSLATE("/Safari.html"));
}

void ExportCalendarPage(const ExportRequest &r)
{
    if (r.selected.empty())
        return;
    std::vector<std::string> rows;
    HeaderRow(rows, {wxTRANSLATE("Title"), wxTRANSLATE("Location"), wxTRANSLATE("Description"), wxTRANSLATE("Url"), wxTRANSLATE("Start Date Time"), wxTRANSLATE("End Date Time"),
                     /* TRANSLATORS: the time zone of a calendar item */ wxTRANSLATE("Area"), wxTRANSLATE("All Day")});
    for (int32_t index : r.selected)
        if (const auto *c = ItemAt<Calendar>(r, index))
            BuildRow(rows, false, {EscapeHtml(c->title), EscapeHtml(c->location),
                                   EscapeHtml(c->description), EscapeHtml(c->url),
                                   EscapeHtml(c->startDate), EscapeHtml(c->endDate),
                                   EscapeHtml(c->area), EscapeHtml(c->allDay)});
    // TRANSLATORS: file name of an exported page; keep the leading slash, no other slash
    Finish(r, rows, "Calendar", wxTRANSLATE("/Calendar.html"));
}

void ExportRemindersPage(const ExportRequest &r)
{
    if (r.selected.empty())
        return;
    std::vector<std::string> rows;
    HeaderRow(rows, {wxTRANSLATE("Title"), wxTRANSLATE("Location"), wxTRANSLATE("Description"), wxTRANSLATE("Status"), wxTRANSLATE("Start Date Time"), wxTRANSLATE("Area")});
    for (int32_t index : r.selected)
        if (const auto *c = ItemAt<Calendar>(r, index))
            BuildRow(rows, false, {EscapeHtml(c->title), EscapeHtml(c->location),
                                   EscapeHtml(c->description), EscapeHtml(c->status),
                                   EscapeHtml(c->startDate), EscapeHtml(c->area)});
    // TRANSLATORS: file name of an exported page; keep the leading slash, no other slash
    Finish(r, rows, "Reminders", wxTRANSLATE("/Reminders.html"));
}
