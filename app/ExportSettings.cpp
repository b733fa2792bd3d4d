// Remembering the chosen export formats.
#include "ExportSettings.h"

#include "Exporter.h"
#include "Paths.h"
#include "ZVTool.h"

#include <cstdio>
#include <string>

// Stores the chosen formats as one line of comma-separated names and reads them back, falling back
// to every format when the line is missing or not understood.
wxString GetExportFormatsPath()
{
    return GetUserDataFolder() + "/export-formats.txt";
}

unsigned ReadExportFormats(const wxString &path)
{
    const wxString file = path.empty() ? GetExportFormatsPath() : path;
    ZVFile in{ZVOpenFile(file.utf8_str(), "r")};
    if (!in)
        return kAllFormats;
    char line[256] = {};
    if (!std::fgets(line, sizeof line, in.get()))
        return kAllFormats;
    std::string text = line;
    // ParseFormatList compares whole words, so "csv" with its newline still attached would be
    // rejected.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    unsigned formats = 0;
    return ParseFormatList(text, &formats) ? formats : kAllFormats;
}

void WriteExportFormats(unsigned formats, const wxString &path)
{
    std::string text;
    // Stops at the first bit outside kAllFormats, so its bits must run without gaps from bit 0.
    // Formats 5 gives "html,vcf"; 0 gives an empty line, read back as every format.
    for (unsigned bit = 1; bit & kAllFormats; bit <<= 1) {
        if (!(formats & bit))
            continue;
        if (!text.empty())
            text += ',';
        text += FormatName(bit);
    }
    const wxString file = path.empty() ? GetExportFormatsPath() : path;
    if (ZVFile out{ZVOpenFile(file.utf8_str(), "w")}) {
        std::fputs(text.c_str(), out.get());
        std::fputc('\n', out.get());
    }
}
