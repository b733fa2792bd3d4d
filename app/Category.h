// A category of the program, described once: everything particular to it
// (its words, icon, columns, item maker and writers) lives in one file of
// app/categories/, and every table, list and switch of the program is read
// from these descriptions. The library's RecoveryKind is its number.
#ifndef RESTAVIO_CATEGORY_H
#define RESTAVIO_CATEGORY_H

#include "ZV_IB.h"

#include <wx/string.h>

#include <plist/plist.h>

#include <cstdint>
#include <string>
#include <vector>

class ZvBase;
struct ExportRequest;
struct ExportResult;
struct PageContext;

// How a column's texts compare when the list is sorted by it.
enum class SortAs {
    Text,  // as words, numbers inside by their value; A first
    Date,  // "YYYY-MM-DD hh:mm:ss"; newest first
    Size,  // "12.5 KB"; by the bytes; smallest first
};

// One column of a category's list. The grid and the CSV file show the
// columns in the same order, each with its own text of the value.
struct CategoryColumn {
    const char *label;  // English, marked with wxTRANSLATE; shown translated
    SortAs sort;
    bool fill;                               // the grid's column that takes the width the others leave
    wxString (*shown)(const ZvBase *item);   // the grid's text (library words translated)
    std::string (*csv)(const ZvBase *item);  // the CSV's UTF-8 text; null: not in the CSV
};

// One text of an item that a search reads, with what a result shows of it.
struct SearchPiece {
    std::string text;  // UTF-8, as the item holds it
    std::string who;   // the person it involves (a name, else an address); "" for nobody
    std::string date;  // a message's own date; "" takes the item's (Category::date)
    int part = -1;     // the message's place in its conversation; -1: the item itself
};

enum CategoryFlag : unsigned {
    CategoryPicture = 1u << 0,       // items are Photo objects, shown as thumbnails
    CategoryMedia = 1u << 1,         // items are stored files, exported as copies of them
    CategoryConversation = 1u << 2,  // items are Sms chats, read in a conversation view beside the list
};

// A media item's stored file: copied under `name` (its last path component
// is used), with the time the backup recorded (0: unknown).
struct StoredMedia {
    wxString name;
    std::string storedPath;  // the file system's bytes; "" when the backup holds no file
    int64_t modified = 0;
};

struct Category {
    RecoveryKind kind = RecoveryKind(-1);
    const char *name = "";      // English, marked with wxTRANSLATE: the tree's and the page's title
    const char *fileName = "";  // English name of its files or folder, the same in every language
    const char *word = "";      // the command line's word for it ("calls")
    const char *icon = "";      // the theme picture of its tree item
    int scanOrder = 0;          // the scan reads the categories by this number, lowest first
    unsigned flags = 0;         // CategoryFlag bits
    unsigned formats = 0;       // the ExportFormat bits (Exporter.h) it can be written in; see ExportKind

    // A new item of one record dictionary of the library's RecordList.
    ZvBase *(*makeItem)(plist_t record) = nullptr;
    // For an item the library hands over in several records: true when the
    // record goes on in the next one, which `addTo` then adds to the item.
    bool (*goesOn)(plist_t record) = nullptr;
    void (*addTo)(ZvBase &item, plist_t record) = nullptr;
    // Where the records come from; null: the library's reader of `kind`.
    RecordList (*read)(BackupEntry *entry) = nullptr;

    // A media category of its own item class: each item's stored file;
    // null: the items are Photo (or voice memo) objects.
    StoredMedia (*storedMedia)(const ZvBase *item) = nullptr;
    // A conversation whose chats carry their files themselves: the Photo
    // items of one chat, by the names its messages give; null: the chats'
    // files are the device's message attachments.
    const std::vector<ZvBase *> *(*chatFiles)(const ZvBase *chat) = nullptr;

    std::vector<CategoryColumn> columns;  // picture categories: the file name shown with the thumbnail
    int gridWidth = 0;                    // 0: the whole grid rectangle
    // The date ("YYYY-MM-DD hh:mm:ss") an item is listed by, newest first,
    // when the list opens; null: the library's order.
    wxString (*listDate)(const ZvBase *item) = nullptr;
    // The date ("YYYY-MM-DD hh:mm:ss", local time) a date range and a search
    // result place an item at, "" when the item has none; null: the category
    // is not dated. A conversation's messages carry their own dates.
    std::string (*date)(const ZvBase *item) = nullptr;
    // The texts a search reads of an item; null: the category is not searched.
    void (*searchTexts)(const ZvBase *item, std::vector<SearchPiece> &out) = nullptr;
    // What a row cannot show of an item, for the pane under the grid; null:
    // the category has no pane.
    wxString (*details)(const ZvBase *item) = nullptr;

    // The HTML page's body (FormatHtml).
    void (*page)(const ExportRequest &request, const PageContext &context, std::string &body,
                 ExportResult &result) = nullptr;
    // The CSV file's records after its header, when they are not one per
    // item from the columns (a conversation writes one per message).
    void (*csvRecords)(const ExportRequest &request, std::string &out) = nullptr;
    std::vector<const char *> csvLabels;  // with csvRecords: the header's English labels
    // The whole vCard (FormatVcf) or iCalendar (FormatIcs) file.
    std::string (*vcf)(const ExportRequest &request) = nullptr;
    std::string (*ics)(const ExportRequest &request, int64_t exportTime) = nullptr;

    bool Has(unsigned flag) const { return (flags & flag) != 0; }
};

#endif
