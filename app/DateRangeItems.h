// What a date range keeps of a category's list, for an export (Recover and
// the command line): the dated items within it, and of each conversation
// the messages within it.
#ifndef RESTAVIO_DATE_RANGE_ITEMS_H
#define RESTAVIO_DATE_RANGE_ITEMS_H

#include "DateRange.h"
#include "ItemModel.h"

#include <cstdint>
#include <vector>

struct RangedItems {
    ItemList *items = nullptr;      // the list to export from: the one given, or `owned`
    std::vector<int32_t> selected;  // places in `items`, in the order of the chosen ones
    ItemListOwner owned;            // conversations cut to the range, when any were
    size_t left = 0;                // chosen items the range left out entirely
};

// Of the items of `list` at the places `chosen`, those the range keeps. An
// undated category keeps them all; a conversation is copied with only its
// messages within the range (answers to messages left out lose their
// quote), and left out when none are.
RangedItems ItemsInRange(int kind, ItemList &list, const std::vector<int32_t> &chosen, const DateRange &range);

#endif
