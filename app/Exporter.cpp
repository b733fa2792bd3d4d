// One category's export: the files of each chosen format, each written
// through OutputFile, and every item counted.
#include "Exporter.h"

#include "CsvFormat.h"
#include "ExportItems.h"
#include "ExportRequest.h"
#include "HtmlPages.h"
#include "KindTable.h"
#include "MediaExport.h"
#include "OutputFile.h"

#include <wx/intl.h>

#include <cerrno>
#include <ctime>
#include <sys/stat.h>

namespace {

const char *const kFormatNames[] = {"html", "csv", "vcf", "ics", "media"};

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

// The header, then one record per item from the columns that have a CSV
// text, or the category's own records. Headers stay English in every
// language, so that what reads the files finds the same columns; the
// byte-order mark makes spreadsheet programs take the file as UTF-8.
std::string CsvOf(const Category &category, const ExportRequest &r)
{
    std::string out = kCsvByteOrderMark;
    std::vector<std::string> fields;
    if (category.csvRecords) {
        for (const char *label : category.csvLabels)
            fields.push_back(label);
        AppendCsvRecord(out, fields);
        category.csvRecords(r, out);
        return out;
    }
    std::vector<const CategoryColumn *> columns;
    for (const CategoryColumn &column : category.columns)
        if (column.csv) {
            columns.push_back(&column);
            fields.push_back(column.label);
        }
    AppendCsvRecord(out, fields);
    for (const ZvBase *item : Chosen<ZvBase>(r)) {
        fields.clear();
        for (const CategoryColumn *column : columns)
            fields.push_back(column->csv(item));
        AppendCsvRecord(out, fields);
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
    const Category *category = FindKind(kind);
    return category ? category->formats : 0;
}

ExportResult ExportKind(const ExportRequest &r)
{
    ExportResult result;
    result.folder = r.folder;
    const Category *category = FindKind(r.kind);
    const int count = int(Chosen<ZvBase>(r).size());
    if (!category || count == 0)
        return result;
    // What a killed export left behind goes before this one adds its own.
    RemoveStalePartialFiles(r.folder);
    const unsigned chosen = r.formats & category->formats;
    const std::string &folder = r.folder;
    bool files = false, ok = true;
    auto file = [&](bool written) {
        files = true;
        ok = written && ok;
    };
    if ((chosen & FormatHtml) && category->page)
        file(WritePageFile(r, result));
    if (chosen & FormatCsv)
        file(WriteWhole(folder, FileOf(r, ".csv"), CsvOf(*category, r), result));
    if ((chosen & FormatVcf) && category->vcf)
        file(WriteWhole(folder, FileOf(r, ".vcf"), category->vcf(r), result));
    if ((chosen & FormatIcs) && category->ics)
        file(WriteWhole(folder, FileOf(r, ".ics"), category->ics(r, ExportTime(r)), result));
    // Copies count each item themselves; a conversation's media are its
    // attachments, copied by its page.
    if ((chosen & FormatMedia) && category->Has(CategoryMedia))
        ExportMediaFiles(r, result);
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
