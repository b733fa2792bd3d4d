// One category's export: the files of each chosen format, each written
// through OutputFile, and every item counted.
#include "Exporter.h"

#include "CsvFormat.h"
#include "ExportItems.h"
#include "ExportRequest.h"
#include "HtmlPages.h"
#include "NoteText.h"
#include "ICalendarFormat.h"
#include "ItemModel.h"
#include "KindTable.h"
#include "MediaExport.h"
#include "MessageText.h"
#include "OutputFile.h"
#include "VCardFormat.h"

#include <wx/intl.h>

#include <cerrno>
#include <ctime>
#include <sys/stat.h>

namespace {

const char *const kFormatNames[] = {"html", "csv", "vcf", "ics", "media"};

std::string Tr(const char *english)
{
    return Utf8(wxGetTranslation(english));
}

// Writes one whole file of a text format; counts nothing itself.
bool WriteWhole(const std::string &folder, const std::string &name, const std::string &bytes, ExportResult &result,
                std::string *finalName = nullptr)
{
    OutputFile file;
    if (file.Open(folder) && file.Write(bytes) && file.Commit(name)) {
        if (finalName)
            *finalName = file.name();
        return true;
    }
    result.issues.push_back({wxString::FromUTF8(name.c_str()), ReasonOfWriteError(file.error()), true});
    return false;
}

// ---- CSV of each text kind --------------------------------------------------

std::string CsvOf(const ExportRequest &r)
{
    std::string out;
    switch (r.kind) {
    case KindCallHistory:
        AppendCsvRecord(out, {Tr("Name"), Tr("Phone Number"), Tr("Date and Time"), Tr("Type"), Tr("Duration")});
        for (const CallHistory *c : Chosen<CallHistory>(r))
            AppendCsvRecord(out, {Utf8(c->name), Utf8(c->address), Utf8(c->date), Utf8(c->type), Utf8(c->duration)});
        break;
    case KindContacts:
        AppendCsvRecord(out,
                        {Tr("Name"), Tr("Organization"), Tr("Department"), Tr("Job Title"), Tr("Nickname"),
                         Tr("Birthday"), Tr("Note"), Tr("Created"), Tr("Details")});
        for (const Contact *c : Chosen<Contact>(r)) {
            std::string values;
            for (const ContactProperty *p : c->properties) {
                if (!values.empty())
                    values += "\n";
                values += Utf8(p->label) + ": " + Utf8(p->value);
            }
            AppendCsvRecord(out,
                            {Utf8(c->name), Utf8(c->organization), Utf8(c->department), Utf8(c->jobTitle),
                             Utf8(c->nickName), Utf8(c->birthday), Utf8(c->note), Utf8(c->creationDate), values});
        }
        break;
    case KindMessages: {
        AppendCsvRecord(out,
                        {Tr("Conversation"), Tr("Phone Number"), Tr("Date and Time"), Tr("Type"), Tr("Sender"),
                         Tr("Service"), Tr("Text"), Tr("Attachments")});
        const std::string sent = Tr("Sent"), received = Tr("Received");
        for (const Sms *s : Chosen<Sms>(r)) {
            const std::string another = Utf8(s->another), phone = Utf8(s->phone);
            for (const Message &m : s->messages) {
                std::string names;
                if (m.hasAttachments())
                    for (std::string_view a : m.attachments()) {
                        if (!names.empty())
                            names += "\n";
                        names += a;
                    }
                AppendCsvRecord(out,
                                {another, phone, std::string(m.date()), m.type != 0 ? sent : received,
                                 std::string(m.sender()), std::string(m.service()),
                                 MessageDisplayText(m, [](std::string_view) { return true; }), names});
            }
        }
    } break;
    case KindNotes:
        AppendCsvRecord(out, {Tr("Date and Time"), Tr("Title"), Tr("Contents")});
        for (const Note *n : Chosen<Note>(r))
            AppendCsvRecord(out,
                            {Utf8(n->createDate), Utf8(n->title),
                             n->locked ? Utf8(_("[Locked note]")) : NoteBodyText(Utf8(n->body))});
        break;
    case KindSafari:
        AppendCsvRecord(out, {Tr("Title"), Tr("Type"), Tr("URL")});
        for (const SafariHistory *s : Chosen<SafariHistory>(r))
            AppendCsvRecord(out, {Utf8(s->title), Utf8(s->type), Utf8(s->url)});
        break;
    case KindCalendar:
        AppendCsvRecord(out,
                        {Tr("Title"), Tr("Location"), Tr("Description"), Tr("URL"), Tr("Start"), Tr("End"),
                         Tr("Time Zone"), Tr("All Day")});
        for (const Calendar *c : Chosen<Calendar>(r))
            AppendCsvRecord(out,
                            {Utf8(c->title), Utf8(c->location), Utf8(c->description), Utf8(c->url), Utf8(c->startDate),
                             Utf8(c->endDate), Utf8(c->area), Utf8(c->allDay)});
        break;
    case KindReminders:
        AppendCsvRecord(out,
                        {Tr("Title"), Tr("Location"), Tr("Description"), Tr("Status"), Tr("Start"), Tr("Time Zone")});
        for (const Calendar *c : Chosen<Calendar>(r))
            AppendCsvRecord(out,
                            {Utf8(c->title), Utf8(c->location), Utf8(c->description), Utf8(c->status),
                             Utf8(c->startDate), Utf8(c->area)});
        break;
    default: break;
    }
    return out;
}

int64_t ExportTime(const ExportRequest &r)
{
    return r.exportTime ? r.exportTime : int64_t(std::time(nullptr));
}

std::string FileOf(const ExportRequest &r, const char *extension)
{
    return std::string(KindFileName(r.kind)) + extension;
}

}  // namespace

const char *FormatName(unsigned format)
{
    for (size_t i = 0; i < sizeof kFormatNames / sizeof kFormatNames[0]; ++i)
        if (format == (1u << i))
            return kFormatNames[i];
    return "";
}

bool ParseFormatList(const std::string &list, unsigned *formats)
{
    unsigned bits = 0;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string word = list.substr(start, comma - start);
        unsigned bit = 0;
        for (size_t i = 0; i < sizeof kFormatNames / sizeof kFormatNames[0]; ++i)
            if (word == kFormatNames[i])
                bit = 1u << i;
        if (!bit)
            return false;
        bits |= bit;
        start = comma + 1;
    }
    if (formats)
        *formats = bits;
    return bits != 0;
}

unsigned FormatsOfKind(int kind)
{
    unsigned formats = 0;
    if (const KindRow *row = FindKind(kind))
        for (const KindExporter &e : row->exporters) {
            unsigned bits = 0;
            ParseFormatList(e.format, &bits);
            formats |= bits;
        }
    return formats;
}

const char *KindFileName(int kind)
{
    const KindRow *row = FindKind(kind);
    return row ? row->fileName : "";
}

const char *KindWord(int kind)
{
    const KindRow *row = FindKind(kind);
    return row ? row->word : "";
}

int KindOfWord(const std::string &word)
{
    for (const KindRow &row : KindRows())
        if (word == row.word)
            return row.kind;
    return -1;
}

bool WritePageFile(const ExportRequest &r, ExportResult &result)
{
    PageContext page;
    page.deviceName = r.deviceName;
    page.exportTime = ExportTime(r);
    page.folder = r.folder;
    page.copyAttachments = (r.formats & FormatMedia) != 0;
    page.attachments = r.attachments;
    page.copied = r.copiedAttachments;
    page.entry = r.entry;
    std::string html;
    if (!BuildPage(r, page, html, result)) {
        result.issues.push_back({wxString::FromUTF8(FileOf(r, ".html").c_str()), _("the page template is missing"), true});
        return false;
    }
    return WriteWhole(page.folder, FileOf(r, ".html"), html, result);
}

bool WriteCsvFile(const ExportRequest &r, ExportResult &result)
{
    return WriteWhole(r.folder, FileOf(r, ".csv"), CsvOf(r), result);
}

bool WriteVCardFile(const ExportRequest &r, ExportResult &result)
{
    std::string cards;
    for (const Contact *c : Chosen<Contact>(r))
        cards += ContactCard(*c);
    return WriteWhole(r.folder, FileOf(r, ".vcf"), cards, result);
}

bool WriteICalendarFile(const ExportRequest &r, ExportResult &result)
{
    return WriteWhole(r.folder, FileOf(r, ".ics"),
                      CalendarFile(Chosen<Calendar>(r), r.kind == KindReminders, ExportTime(r)), result);
}

bool WriteMediaFiles(const ExportRequest &r, ExportResult &result)
{
    ExportMediaFiles(r, result);
    return true;
}

ExportResult ExportKind(const ExportRequest &r)
{
    ExportResult result;
    result.folder = r.folder;
    const KindRow *row = FindKind(r.kind);
    const int count = int(Chosen<ZvBase>(r).size());
    if (!row || count == 0)
        return result;
    // What a killed export left behind goes before this one adds its own.
    RemoveStalePartialFiles(r.folder);
    bool files = false, ok = true;
    for (const KindExporter &e : row->exporters) {
        unsigned bit = 0;
        if (!e.write || !ParseFormatList(e.format, &bit) || !(r.formats & bit))
            continue;
        const bool isFile = bit != FormatMedia;
        const bool written = e.write(r, result);
        if (isFile) {
            files = true;
            ok = written && ok;
        }
    }
    // The items live in every file of their category: one file missing
    // fails them all, and each file's own reason is listed.
    if (files) {
        if (ok)
            result.written += count;
        else
            result.failed += count;
    }
    return result;
}
