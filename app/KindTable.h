// The categories the program knows, one row each: everything the core says
// about a category lives in its row (name, grid slot, picture or not, item
// maker, exporters), and the rows stand in scan order. Adding a category
// adds a row here (and one to the screens' table); adding an export format
// adds one exporter to the rows it serves.
#ifndef RESTAVIO_KIND_TABLE_H
#define RESTAVIO_KIND_TABLE_H

#include "ZV_IB.h"

#include <wx/string.h>

#include <plist/plist.h>

#include <vector>

class ZvBase;
struct ExportRequest;
struct ExportResult;

// One way of writing a category's selected items into the output folder.
struct KindExporter {
    const char *format;  // a FormatName ("html", "csv", "vcf", "ics", "media"); unique within a row
    // A file format writes one file and returns whether it did (its
    // problem goes to the result); "media" counts each item in the result
    // itself. Null: an option of the row's other exporters (the messages'
    // attachments, copied by their page).
    bool (*write)(const ExportRequest &request, ExportResult &result);
};

struct KindRow {
    RecoveryKind kind;
    const char *name;      // English, marked with wxTRANSLATE; see KindName
    const char *fileName;  // English name of its files or folder ("Attachments")
    const char *word;      // the command line's word for it ("attachments")
    int gridSlot;          // slot of Device::kindGrids
    bool picture;          // items are Photo objects, shown as thumbnails
    ZvBase *(*makeItem)(plist_t record);
    std::vector<KindExporter> exporters;  // the first is the default
};

// Every row, in the order the scan task reads the categories.
const std::vector<KindRow> &KindRows();

// The row of a RecoveryKind; null for a number outside the table.
const KindRow *FindKind(int kind);

// The translated category name; empty for an unknown kind.
wxString KindName(int kind);

// True for the categories shown as thumbnail grids.
bool IsPictureKind(int kind);

// The exporter of the kind for `format`; an empty format names the row's
// first exporter. Null when the kind or the format is unknown.
const KindExporter *FindExporter(int kind, const wxString &format = wxString());

#endif
