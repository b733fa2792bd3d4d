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

// The formats a kind can be written in, as its description says (a media
// kind: media; contacts: html, csv, vcf; calendar and reminders: html, csv,
// ics; other text kinds: html, csv; messages also media, for their
// attachments). 0 for an unknown kind.
unsigned FormatsOfKind(int kind);

// Writes the request's chosen items of its kind in the formats of
// `request.formats` that the kind has: <KindFileName>.<format> files in the
// request's folder, or copies of the items' files. Never throws; every item
// ends up written, skipped or failed in the result, with a reason: an item
// of a text kind is written when every file of its category was.
ExportResult ExportKind(const ExportRequest &request);

#endif
