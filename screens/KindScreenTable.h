// How the recovery screen shows each category, one row each, keyed by the
// RecoveryKind of the core's category table (KindTable.h): its place and
// icon in the category tree, its grid's columns, how an item reads as a grid
// row, the order it is listed in and what the pane under the grid shows.
// Picture categories have no columns: they show thumbnails.
#ifndef RESTAVIO_KIND_SCREEN_TABLE_H
#define RESTAVIO_KIND_SCREEN_TABLE_H

#include "SkKindMessageWindow.h"
#include "ZV_IB.h"

#include <wx/string.h>

#include <vector>

class ZvBase;

// How a column's texts compare when the list is sorted by it.
enum class SortAs {
    Text,  // as words, numbers inside by their value; A first
    Date,  // "YYYY-MM-DD hh:mm:ss"; newest first
    Size,  // "12.5 KB"; by the bytes; smallest first
};

struct KindColumn {
    const char *label;  // English, marked with wxTRANSLATE; shown translated
    SortAs sort;
    bool fill;  // takes the width the other columns leave
};

struct KindScreenRow {
    RecoveryKind kind;
    int icon;                         // image of the category tree's image list
    std::vector<KindColumn> columns;  // the columns of a text grid
    int gridWidth;                    // 0: the whole grid rectangle
    // The messages of an item for the conversation view beside the grid;
    // null: the category has no conversation view.
    std::vector<ChatLine> (*conversation)(const ZvBase *item);
    // The texts of one row, in column order, as shown (library words
    // translated); null for picture categories.
    std::vector<wxString> (*rowTexts)(const ZvBase *item);
    // The date ("YYYY-MM-DD hh:mm:ss") an item is listed by, newest first,
    // when the list opens; null: the library's order.
    wxString (*listDate)(const ZvBase *item);
    // What a row cannot show of an item, for the pane under the grid; null:
    // the category has no pane.
    wxString (*details)(const ZvBase *item);
};

// Every row, in the category tree's order.
const std::vector<KindScreenRow> &KindScreenRows();

// The row of a RecoveryKind; null for a number outside the table.
const KindScreenRow *FindKindScreen(int kind);

// The texts of one text-grid row of the kind; empty for picture categories
// and unknown kinds.
std::vector<wxString> KindRowTexts(int kind, const ZvBase *item);

// -1, 0 or 1 as `a` sorts before, with or after `b` in a column of that kind
// (ascending; a Date column lists newest first by sorting descending).
int CompareShownTexts(const wxString &a, const wxString &b, SortAs sort);

#endif
