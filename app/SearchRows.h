// The filter above a category's grid: which rows hold the query in one of
// their columns and lie within the date range. The rows' texts are folded
// once, when first filtered, so that each keystroke is one pass over them.
#ifndef RESTAVIO_SEARCH_ROWS_H
#define RESTAVIO_SEARCH_ROWS_H

#include "Category.h"
#include "DateRange.h"
#include "ItemModel.h"
#include "SearchText.h"

#include <cstdint>
#include <string>
#include <vector>

class SearchRows {
public:
    // The list must outlive this and stay as it is.
    SearchRows(const Category &category, const ItemList &items);

    // Per item, 1 when the filter hides it: its columns (as the grid shows
    // them) lack the query, or it lies outside the range. An empty query
    // and an empty range hide nothing.
    std::vector<uint8_t> Hidden(const SearchQuery &query, const DateRange &range);
    // The texts are made again on the next filtering (the language changed).
    void Forget() { folded_.clear(); }

private:
    void Fold();

    const Category &category_;
    const ItemList &items_;
    std::string folded_;               // every item's columns, each followed by a NUL
    std::string digits_;               // likewise, their numbers' digits
    std::vector<uint32_t> foldedEnd_;  // per item, where its texts end
    std::vector<uint32_t> digitsEnd_;
};

// True when the range keeps the item: an undated category's always, a
// conversation when one of its messages lies within.
bool ItemInRange(const Category &category, const ZvBase *item, const DateRange &range);

#endif
