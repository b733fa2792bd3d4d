/*
 * Indexes the search texts of several item lists and answers queries over them. Add lays the texts
 * end to end in two buffers, one folded and one of number digits, and notes in an entry where both
 * copies end and which item they came from. Find has Matching scan the buffers, merges the entry
 * numbers, filters them through Wanted and asks the category for the original texts again to fill
 * the hits. Entries stay in the order of adding; the position lookup, the merging and the order of
 * the results rest on that.
 */
#include "SearchIndex.h"

#include "KindTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// "YYYY-MM-DD..." as YYYYMMDD, which orders as the days do; 0 for no date.
uint32_t DayNumber(std::string_view date)
{
    // The length test comes first so that the ten characters are there to be checked. "2024-03-05
    // 10:00:00" becomes 20240305.
    if (date.size() < 10 || !IsDay(date.substr(0, 10)))
        return 0;
    uint32_t day = 0;
    for (char c : date.substr(0, 10))
        if (c != '-')
            day = day * 10 + uint32_t(c - '0');
    return day;
}

}  // namespace

void SearchIndex::Add(int kind, const ItemList &items)
{
    const Category *category = FindKind(kind);
    if (!category || !category->searchTexts)
        return;
    // Taken before the push, so it is the index of the source added next.
    const auto source = uint16_t(sources_.size());
    sources_.push_back({kind, &items});
    std::vector<SearchPiece> pieces;
    for (size_t i = 0; i < items.size(); ++i) {
        pieces.clear();
        category->searchTexts(items[i], pieces);
        uint32_t itemDay = kNotDated;
        bool itemDayKnown = false;
        for (size_t p = 0; p < pieces.size(); ++p) {
            const SearchPiece &piece = pieces[p];
            uint32_t day = kNotDated;
            if (!piece.date.empty()) {
                day = DayNumber(piece.date);
            } else if (category->date) {
                // The item's own date is read at most once, and only when a piece brings none of
                // its own.
                if (!itemDayKnown) {
                    itemDay = DayNumber(category->date(items[i]));
                    itemDayKnown = true;
                }
                day = itemDay;
            }
            // Each piece adds one NUL to both buffers, even when it has no digits, so every entry
            // has an end in each. The text "Ab" put first gives "ab" and a NUL, with foldedEnd 2.
            AppendFolded(piece.text, folded_);
            folded_ += '\0';
            AppendNumberDigits(piece.text, digits_);
            digits_ += '\0';
            entries_.push_back(
                {uint32_t(folded_.size() - 1), uint32_t(digits_.size() - 1), uint32_t(i), uint32_t(p), day, source});
        }
    }
}

void SearchIndex::Matching(const std::string &text, uint32_t Entry::*end, const std::string &needle,
                           std::vector<uint32_t> &found) const
{
    size_t from = 0;
    while (from < text.size()) {
        const void *at = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
        if (!at)
            break;
        // With "ab" and "cab" stored, the ends are 2 and 6. A match at offset 4 belongs to the
        // first entry whose end is greater than 4, the second one.
        const auto offset = uint32_t(static_cast<const char *>(at) - text.data());
        // The query holds no NUL, so the match lies within one entry's text.
        const auto entry = std::upper_bound(entries_.begin(), entries_.end(), offset,
                                            [end](uint32_t o, const Entry &e) { return o < e.*end; });
        found.push_back(uint32_t(entry - entries_.begin()));
        // Going on behind the entry's NUL reports each entry once however often it matches, and
        // keeps the numbers ascending.
        from = size_t((*entry).*end) + 1;
    }
}

bool SearchIndex::Wanted(const Entry &entry, const SearchOptions &options, uint32_t since, uint32_t until) const
{
    if (!options.kinds.empty() &&
        std::find(options.kinds.begin(), options.kinds.end(), sources_[entry.source].kind) == options.kinds.end())
        return false;
    if (entry.day == kNotDated || options.range.Empty())
        return true;
    // A day of 0 means the category has dates but this text has none, so a set range drops it.
    return entry.day != 0 && entry.day >= since && entry.day <= until;
}

SearchResults SearchIndex::Find(const SearchQuery &query, const SearchOptions &options) const
{
    SearchResults results;
    if (query.Empty())
        return results;
    std::vector<uint32_t> byText, byNumber, found;
    Matching(folded_, &Entry::foldedEnd, query.folded(), byText);
    for (const std::string &number : query.numbers()) {
        byNumber.clear();
        Matching(digits_, &Entry::digitsEnd, number, byNumber);
        found.clear();
        // The union needs both lists sorted, as Matching leaves them, and keeps an entry found
        // both as text and as number only once.
        std::set_union(byText.begin(), byText.end(), byNumber.begin(), byNumber.end(), std::back_inserter(found));
        byText.swap(found);
    }
    found.swap(byText);

    const uint32_t since = options.range.since.empty() ? 0 : DayNumber(options.range.since);
    // An open end lies above any YYYYMMDD value yet below the mark for undated categories.
    const uint32_t until = options.range.until.empty() ? kNotDated - 1 : DayNumber(options.range.until);
    // An item's texts are read again only for its hits, once for all of them.
    std::vector<SearchPiece> pieces;
    const ZvBase *piecesOf = nullptr;
    for (uint32_t index : found) {
        const Entry &entry = entries_[index];
        if (!Wanted(entry, options, since, until))
            continue;
        // Counted before the limit is tested, and the loop goes on past the limit, so the total
        // covers hits that are not returned.
        ++results.total;
        if (results.hits.size() >= options.most)
            continue;
        const Source &source = sources_[entry.source];
        const Category *category = FindKind(source.kind);
        const ZvBase *item = (*source.items)[entry.item];
        // The entries of one item lie next to each other, so remembering the last item is enough.
        if (item != piecesOf) {
            pieces.clear();
            category->searchTexts(item, pieces);
            piecesOf = item;
        }
        if (entry.piece >= pieces.size())
            continue;
        const SearchPiece &piece = pieces[entry.piece];
        SearchHit hit;
        hit.kind = source.kind;
        hit.item = entry.item;
        hit.part = piece.part;
        hit.date = !piece.date.empty() ? piece.date : category->date ? category->date(item) : std::string();
        hit.who = piece.who;
        hit.text = piece.text;
        if (!query.Find(hit.text, hit.begin, hit.end))
            hit.begin = hit.end = 0;
        results.hits.push_back(std::move(hit));
    }
    return results;
}
