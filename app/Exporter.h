// The export of one category's chosen items into a folder, in the formats
// the user picked. The window's export task and the command line both run
// this, so that they write the same files in the same layout:
//   <Name>.html and <Name>.csv for a text category ("Messages.html"),
//   Contacts.vcf, Calendar.ics, Reminders.ics,
//   and a folder per media category ("Camera Roll/", "Attachments/").
#ifndef RESTAVIO_EXPORTER_H
#define RESTAVIO_EXPORTER_H

#include "ExportResult.h"

#include <string>

struct ExportRequest;

enum ExportFormat : unsigned {
    FormatHtml = 1u << 0,
    FormatCsv = 1u << 1,
    FormatVcf = 1u << 2,
    FormatIcs = 1u << 3,
    FormatMedia = 1u << 4,
    kAllFormats = (1u << 5) - 1
};

// "html", "csv", "vcf", "ics", "media" for one format bit; "" otherwise.
const char *FormatName(unsigned format);
// The bits of a comma-separated list of format names; false on an unknown
// or empty name.
bool ParseFormatList(const std::string &list, unsigned *formats);

// The formats of a kind's exporters in the category table (a media kind:
// media; contacts: html, csv, vcf; calendar and reminders: html, csv, ics;
// other text kinds: html, csv; messages also media, for their attachments).
unsigned FormatsOfKind(int kind);

// The English name of a kind's files or folder: "Call History", "Messages",
// "Attachments", "Voice Memos", ... ("" outside 0..10).
const char *KindFileName(int kind);
// The command line's word for a kind ("calls", "contacts", ...); and back,
// -1 for an unknown word.
const char *KindWord(int kind);
int KindOfWord(const std::string &word);

// Writes the request's chosen items of its kind in the formats of
// `request.formats` that the kind's exporters have. Never throws; every item
// ends up written, skipped or failed in the result, with a reason: an item
// of a text kind is written when every file of its category was.
ExportResult ExportKind(const ExportRequest &request);

// The exporters of the category table (see KindExporter). A file exporter
// writes <KindFileName>.<format> into the request's folder.
bool WritePageFile(const ExportRequest &request, ExportResult &result);
bool WriteCsvFile(const ExportRequest &request, ExportResult &result);
bool WriteVCardFile(const ExportRequest &request, ExportResult &result);
bool WriteICalendarFile(const ExportRequest &request, ExportResult &result);
bool WriteMediaFiles(const ExportRequest &request, ExportResult &result);

#endif
