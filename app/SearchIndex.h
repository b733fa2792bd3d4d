// Every searchable text of a backup's categories, folded once when the
// lists are read, so that a query over a million messages is a pass over
// one block of memory rather than a million foldings.
#ifndef RESTAVIO_SEARCH_INDEX_H
#define RESTAVIO_SEARCH_INDEX_H

#include "DateRange.h"
#include "ItemModel.h"
#include "SearchText.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct SearchHit {
    int kind = -1;
    size_t item = 0;   // the item's place in its kind's list
    int part = -1;     // a message's place in its conversation; -1: the item itself
    std::string date;  // "YYYY-MM-DD hh:mm:ss"; "" for an undated item
    std::string who;   // "" when nobody is involved
    std::string text;  // the whole text that matched (UTF-8)
    size_t begin = 0;  // the match: a byte range of `text`
    size_t end = 0;
};

struct SearchOptions {
    std::vector<int> kinds;                            // the kinds searched; empty: all
    DateRange range;                                   // applies to the dated categories
    size_t most = std::numeric_limits<size_t>::max();  // hits made at most; `total` counts them all
};

struct SearchResults {
    std::vector<SearchHit> hits;  // in the order the kinds were added, then by item and text
    size_t total = 0;
};

class SearchIndex {
public:
    // Reads the texts of a kind's items through its category's searchTexts.
    // The list must outlive the index and stay as it is.
    void Add(int kind, const ItemList &items);
    size_t TextCount() const { return entries_.size(); }

    SearchResults Find(const SearchQuery &query, const SearchOptions &options = SearchOptions()) const;

private:
    struct Source {
        int kind;
        const ItemList *items;
    };
    struct Entry {
        uint32_t foldedEnd;  // where its folded text ends (the NUL after it)
        uint32_t digitsEnd;  // likewise in the number digits
        uint32_t item;
        uint32_t piece;  // its place among the item's search texts
        uint32_t day;    // YYYYMMDD; 0: undated; kNotDated: its category has no dates
        uint16_t source;
    };
    static constexpr uint32_t kNotDated = std::numeric_limits<uint32_t>::max();

    // The entries whose text holds `needle`, in order.
    void Matching(const std::string &text, uint32_t Entry::*end, const std::string &needle,
                  std::vector<uint32_t> &found) const;
    bool Wanted(const Entry &entry, const SearchOptions &options, uint32_t since, uint32_t until) const;

    std::vector<Source> sources_;
    std::vector<Entry> entries_;
    std::string folded_;
    std::string digits_;
};

#endif
