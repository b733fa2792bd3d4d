// Document pages of the text categories. Every text comes from other people
// and is escaped; links are made only for http, https and "www." addresses;
// a note keeps its own formatting through the fixed tag list of
// SanitizeNoteHtml.
#include "HtmlPages.h"

#include "ExportItems.h"
#include "ExportRequest.h"
#include "Exporter.h"
#include "HtmlExport.h"
#include "MediaExport.h"
#include "MessageText.h"
#include "Paths.h"
#include "ZVTool.h"

#include <wx/intl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string_view>

namespace {

std::string Tr(const char *english)
{
    return EscapeHtml(wxGetTranslation(english));
}

std::string Esc(const wxString &s)
{
    return EscapeHtml(s);
}

std::string LocalTimeText(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return buffer;
}

// Percent-escapes a file name for use in a relative link.
std::string UrlPath(const std::string &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || std::strchr("-._~", c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsImageName(const std::string &name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "gif" || ext == "webp" || ext == "bmp";
}

// A definition list entry, left out when the value is empty.
void Field(std::string &out, const char *english, const wxString &value)
{
    if (value.empty())
        return;
    out += "<dt>" + Tr(english) + "</dt><dd>" + LinkifiedText(Utf8(value)) + "</dd>\n";
}

std::string DatePart(const wxString &dateTime)
{
    return Utf8(dateTime.Left(10));
}

// Characters [first, first + count) of UTF-8 text (fewer at its end).
std::string_view Utf8Chars(std::string_view text, size_t first, size_t count)
{
    auto skip = [&](size_t at, size_t chars) {
        while (at < text.size() && chars > 0) {
            ++at;
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                ++at;
            --chars;
        }
        return at;
    };
    const size_t begin = skip(0, first);
    return text.substr(begin, skip(begin, count) - begin);
}

std::string DatePart(std::string_view dateTime)
{
    return std::string(Utf8Chars(dateTime, 0, 10));
}

std::string TimePart(std::string_view dateTime)
{
    if (Utf8Chars(dateTime, 15, 1).empty())  // shorter than 16 characters
        return std::string();
    return std::string(Utf8Chars(dateTime, 11, 5));
}

// ---- pages ------------------------------------------------------------------

void CallsBody(const ExportRequest &r, std::string &out)
{
    out += "<table class=\"list\">\n<thead><tr><th>" + Tr("Date and Time") + "</th><th>" + Tr("Name") + "</th><th>" +
        Tr("Phone Number") + "</th><th>" + Tr("Type") + "</th><th>" + Tr("Duration") + "</th></tr></thead>\n<tbody>\n";
    for (const CallHistory *c : Chosen<CallHistory>(r))
        out += "<tr><td class=\"when\">" + Esc(c->date) + "</td><td>" + Esc(c->name) + "</td><td>" + Esc(c->address) +
            "</td><td>" + Esc(wxGetTranslation(c->type)) + "</td><td>" + Esc(c->duration) + "</td></tr>\n";
    out += "</tbody>\n</table>\n";
}

void ContactsBody(const ExportRequest &r, std::string &out)
{
    for (const Contact *c : Chosen<Contact>(r)) {
        const wxString title = c->name.empty() ? c->organization : c->name;
        out += "<section class=\"card\">\n<h2>" + Esc(title) + "</h2>\n<dl>\n";
        Field(out, "Organization", c->organization);
        Field(out, "Department", c->department);
        Field(out, "Job Title", c->jobTitle);
        Field(out, "Nickname", c->nickName);
        Field(out, "Birthday", c->birthday);
        for (const ContactProperty *p : c->properties) {
            if (p->value.empty())
                continue;
            out += "<dt>" + Esc(p->label.empty() ? wxGetTranslation("Value") : p->label) + "</dt><dd>" +
                LinkifiedText(Utf8(p->value)) + "</dd>\n";
        }
        Field(out, "Note", c->note);
        Field(out, "Created", c->creationDate);
        out += "</dl>\n</section>\n";
    }
}

// Copies a message's attachments into Attachments/ once each and links them.
class AttachmentLinks {
public:
    AttachmentLinks(const PageContext &context, ExportResult &result)
        : context_(context), result_(result), copied_(context.copied ? *context.copied : own_)
    {
        if (context.attachments)
            for (const ZvBase *item : *context.attachments) {
                const auto *photo = static_cast<const Photo *>(item);
                byName_.emplace(Utf8(photo->fileName), photo);
            }
    }

    std::string Html(std::string_view name)
    {
        const std::string key(name);
        std::string file;
        auto done = copied_.find(key);
        if (done != copied_.end()) {
            file = done->second;
        } else {
            file = Copy(key);
            if (!file.empty())
                copied_[key] = file;
        }
        if (file.empty())
            return "<div class=\"attachment\">" + Tr("Attachment") + ": " + EscapeHtml(key) + "</div>";
        const std::string href = "Attachments/" + UrlPath(file);
        std::string html = "<div class=\"attachment\"><a href=\"" + EscapeHtml(href) + "\">";
        if (IsImageName(file))
            html += "<img src=\"" + EscapeHtml(href) + "\" alt=\"" + EscapeHtml(file) + "\" loading=\"lazy\"><br>";
        html += EscapeHtml(file) + "</a></div>";
        return html;
    }

private:
    std::string Copy(const std::string &key)
    {
        if (!context_.copyAttachments)
            return std::string();
        auto found = byName_.find(key);
        if (found == byName_.end())
            return std::string();
        if (folder_.empty() && folderError_ == 0) {
            if (!MakeMediaFolder(context_.folder, KindFileName(KindMessageAttachments), folder_, folderError_)) {
                folder_.clear();
                if (folderError_ == 0)
                    folderError_ = EIO;
            }
        }
        if (folder_.empty()) {
            result_.Fail(ShownText(key), ReasonOfWriteError(folderError_));
            return std::string();
        }
        std::string finalName;
        CopyStoredFile(folder_, found->second->fileName, found->second->storedPath, found->second->modified, result_,
                       &finalName, context_.entry);
        return finalName;
    }

    const PageContext &context_;
    ExportResult &result_;
    std::map<std::string, const Photo *> byName_;
    std::map<std::string, std::string> own_;
    std::map<std::string, std::string> &copied_;
    std::string folder_;
    int folderError_ = 0;
};

void MessagesBody(const ExportRequest &r, const PageContext &context, std::string &out, ExportResult &result)
{
    AttachmentLinks links(context, result);
    for (const Sms *s : Chosen<Sms>(r)) {
        std::set<std::string_view> senders;
        for (const Message &m : s->messages)
            if (m.type == 0 && !m.sender().empty())
                senders.insert(m.sender());
        const bool group = s->group || senders.size() > 1;
        const wxString title = s->another.empty() ? s->phone : s->another;
        const std::string titleHtml = Esc(title);
        out += "<section class=\"chat\">\n<h2>" + titleHtml;
        if (!s->phone.empty() && s->phone != title)
            out += " <span class=\"address\">" + Esc(s->phone) + "</span>";
        out += "</h2>\n";
        std::string day;
        for (const Message &m : s->messages) {
            const std::string thisDay = DatePart(m.date());
            if (thisDay != day) {
                day = thisDay;
                out += "<div class=\"day\">" + EscapeHtml(day) + "</div>\n";
            }
            const bool sent = m.type != 0;
            out += sent ? "<div class=\"msg sent\">" : "<div class=\"msg received\">";
            std::string who;
            if (sent)
                who = Tr("Me");
            else if (group)
                who = EscapeHtml(std::string(MessageSenderText(m)));
            else
                who = titleHtml;
            out += "<div class=\"who\">" + who + " <span class=\"time\">" + EscapeHtml(TimePart(m.date())) +
                "</span></div>";
            // Attachments are linked below, so their placeholders leave the text.
            const std::string text = MessageDisplayText(m, [](std::string_view) { return true; });
            if (!text.empty())
                out += "<div class=\"text\">" + LinkifiedText(text) + "</div>";
            if (m.hasAttachments())
                for (std::string_view name : m.attachments())
                    out += links.Html(name);
            out += "</div>\n";
        }
        out += "</section>\n";
    }
}

void NotesBody(const ExportRequest &r, std::string &out)
{
    for (const Note *n : Chosen<Note>(r)) {
        out += "<article class=\"note\">\n<h2>" + Esc(n->title) + "</h2>\n<p class=\"when\">" + Esc(n->createDate) +
            "</p>\n<div class=\"body\">" +
            (n->locked ? EscapeHtml(Utf8(_("[Locked note]"))) : SanitizeNoteHtml(Utf8(n->body))) + "</div>\n</article>\n";
    }
}

void SafariBody(const ExportRequest &r, std::string &out)
{
    out += "<ul class=\"links\">\n";
    for (const SafariHistory *s : Chosen<SafariHistory>(r)) {
        out += "<li><span class=\"kind\">" + Esc(wxGetTranslation(s->type)) + "</span> ";
        out += s->title.empty() ? std::string() : Esc(s->title) + "<br>";
        out += "<span class=\"url\">" + LinkifiedText(Utf8(s->url)) + "</span></li>\n";
    }
    out += "</ul>\n";
}

void CalendarBody(const ExportRequest &r, std::string &out, bool reminders)
{
    std::string day = "\x01";
    for (const Calendar *c : Chosen<Calendar>(r)) {
        const std::string thisDay = DatePart(c->startDate);
        if (!reminders && thisDay != day) {
            day = thisDay;
            out += "<div class=\"day\">" + (day.empty() ? Tr("No date") : EscapeHtml(day)) + "</div>\n";
        }
        out += "<section class=\"event\">\n<h2>";
        if (reminders)
            out += c->status.CmpNoCase("Completed") == 0 ? "&#9745; " : "&#9744; ";
        out += Esc(c->title) + "</h2>\n<dl>\n";
        if (reminders) {
            Field(out, "Due", c->startDate);
            Field(out, "Status", wxGetTranslation(c->status));
        } else {
            const bool allDay = c->allDay == "1" || c->allDay.CmpNoCase("yes") == 0 || c->startDate.length() == 10;
            if (allDay)
                Field(out, "All Day",
                      c->endDate.empty() || c->endDate.Left(10) == c->startDate.Left(10)
                          ? c->startDate.Left(10)
                          // UTF-8 spelled out: a narrow literal is read in the C locale
                          : c->startDate.Left(10) + wxString::FromUTF8(" \u2013 ") + c->endDate.Left(10));
            else {
                Field(out, "Start", c->startDate);
                Field(out, "End", c->endDate);
            }
        }
        Field(out, "Location", c->location);
        Field(out, "Description", c->description);
        Field(out, "URL", c->url);
        Field(out, "Time Zone", c->area);
        out += "</dl>\n</section>\n";
    }
}

const char *TitleOfKind(int kind)
{
    switch (kind) {
    case KindCallHistory: return wxTRANSLATE("Call History");
    case KindContacts: return wxTRANSLATE("Contacts");
    case KindMessages: return wxTRANSLATE("Messages");
    case KindNotes: return wxTRANSLATE("Notes");
    case KindSafari: return wxTRANSLATE("Safari");
    case KindCalendar: return wxTRANSLATE("Calendar");
    case KindReminders: return wxTRANSLATE("Reminders");
    default: return "";
    }
}

}  // namespace

std::string LinkifiedText(const std::string &text)
{
    std::string out;
    size_t i = 0;
    auto startsUrl = [&](size_t at) {
        const bool boundary = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1])) ||
            std::strchr("(<[\"'", text[at - 1]);
        if (!boundary)
            return size_t(0);
        for (const char *scheme : {"https://", "http://", "www."}) {
            const size_t n = std::strlen(scheme);
            if (text.compare(at, n, scheme) == 0 && at + n < text.size())
                return n;
        }
        return size_t(0);
    };
    while (i < text.size()) {
        const size_t scheme = startsUrl(i);
        if (scheme) {
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   !std::strchr("<>\"", text[end]))
                ++end;
            // Closing punctuation belongs to the sentence, not the address.
            while (end > i + scheme && std::strchr(".,;:!?)]'", text[end - 1]))
                --end;
            if (end > i + scheme) {
                const std::string url = text.substr(i, end - i);
                const std::string href = text.compare(i, 4, "www.") == 0 ? "https://" + url : url;
                out += "<a href=\"" + EscapeHtml(href) + "\">" + EscapeHtml(url) + "</a>";
                i = end;
                continue;
            }
        }
        if (text[i] == '\n') {
            out += "<br>";
        } else if (text[i] != '\r') {
            out += EscapeHtml(std::string(1, text[i]));
        }
        ++i;
    }
    return out;
}

bool FillTemplate(const std::string &templatePath, const std::string &title, const std::string &body, std::string &page)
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
    page.clear();
    page.reserve(text.size() + body.size() + title.size() + 16);
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        const std::string line = text.substr(start, nl - start);
        start = nl + 1;
        if (line.find("<!-- page -->") != std::string::npos) {
            page += body;
            continue;
        }
        page += line;
        page += '\n';
        if (line.find("<title") != std::string::npos) {
            page += title;
            page += '\n';
        }
    }
    return true;
}

bool BuildPage(const ExportRequest &r, const PageContext &context, std::string &html, ExportResult &result)
{
    const std::string title = Tr(TitleOfKind(r.kind));
    std::string body;
    body.reserve(r.selected.size() * 200);
    body += "<header>\n<h1>" + title + "</h1>\n<p class=\"source\">";
    if (!context.deviceName.empty())
        body += Tr("Device") + ": " + Esc(context.deviceName) + " &middot; ";
    body += Tr("Exported") + ": " + EscapeHtml(LocalTimeText(context.exportTime)) + " &middot; " + Tr("Items") + ": " +
        std::to_string(r.selected.size()) + "</p>\n</header>\n<main>\n";
    switch (r.kind) {
    case KindCallHistory: CallsBody(r, body); break;
    case KindContacts: ContactsBody(r, body); break;
    case KindMessages: MessagesBody(r, context, body, result); break;
    case KindNotes: NotesBody(r, body); break;
    case KindSafari: SafariBody(r, body); break;
    case KindCalendar: CalendarBody(r, body, false); break;
    case KindReminders: CalendarBody(r, body, true); break;
    default: break;
    }
    body += "</main>\n";
    return FillTemplate(Utf8(GetTemplatePath()), title, body, html);
}
