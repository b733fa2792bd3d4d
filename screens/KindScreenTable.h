// How the recovery screen shows each category, one row each, keyed by the
// RecoveryKind of the core's category table (KindTable.h): its place and
// icon in the category tree, its grid's columns and how an item reads as a
// grid row. Picture categories have no columns: they show thumbnails.
#ifndef RESTAVIO_KIND_SCREEN_TABLE_H
#define RESTAVIO_KIND_SCREEN_TABLE_H

#include "SkKindMessageWindow.h"
#include "ZV_IB.h"

#include <wx/string.h>

#include <vector>

class ZvBase;

struct KindColumn {
    const char *label;  // English, marked with wxTRANSLATE; shown translated
    int width;          // negative: the grid rectangle's width minus this much
};

struct KindScreenRow {
    RecoveryKind kind;
    int icon;                         // image of the category tree's image list
    std::vector<KindColumn> columns;  // the shown columns of a text grid
    int hiddenColumns;                // columns after them that hold texts but stay hidden
    int gridWidth;                    // 0: the whole grid rectangle
    // The messages of an item for the conversation view beside the grid;
    // null: the category has no conversation view.
    std::vector<ChatLine> (*conversation)(const ZvBase *item);
    // The texts of one row, in column order (shown, then hidden); null for
    // picture categories.
    std::vector<wxString> (*rowTexts)(const ZvBase *item);
};

// Every row, in the category tree's order.
const std::vector<KindScreenRow> &KindScreenRows();

// The row of a RecoveryKind; null for a number outside the table.
const KindScreenRow *FindKindScreen(int kind);

// The texts of one text-grid row of the kind; empty for picture categories
// and unknown kinds.
std::vector<wxString> KindRowTexts(int kind, const ZvBase *item);

#endif
