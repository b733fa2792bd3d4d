/*
 * Decides row by row whether a grid filter hides an item. Hidden has the shown columns folded into
 * two joined buffers when they are not there yet, cuts out each row's slice by the stored ends for
 * the query to test, then applies the date range through ItemInRange. The buffers last between
 * calls, so a new query needs no new folding.
 */
#include "SearchRows.h"

#include "ExportItems.h"

#include <cstring>

SearchRows::SearchRows(const Category &category, const ItemList &items) : category_(category), items_(items) {}

void SearchRows::Fold()
{
    folded_.clear();
    digits_.clear();
    foldedEnd_.clear();
    digitsEnd_.clear();
    for (const ZvBase *item : items_) {
        for (const CategoryColumn &column : category_.columns) {
            if (!column.shown)
                continue;
            const std::string text = Utf8(column.shown(item));
            // The NUL after each column keeps a match from running on into the next one.
            AppendFolded(text, folded_);
            folded_ += '\0';
            AppendNumberDigits(text, digits_);
            digits_ += '\0';
        }
        // The end lies past the row's last NUL, so it is also where the next row begins.
        foldedEnd_.push_back(uint32_t(folded_.size()));
        digitsEnd_.push_back(uint32_t(digits_.size()));
    }
}

std::vector<uint8_t> SearchRows::Hidden(const SearchQuery &query, const DateRange &range)
{
    std::vector<uint8_t> hidden(items_.size(), 0);
    if (!query.Empty()) {
        // Forget empties only folded_ and leaves the ends, so the size test alone would not notice
        // it.
        if (foldedEnd_.size() != items_.size() || folded_.empty())
            Fold();
        uint32_t foldedBegin = 0, digitsBegin = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            const std::string_view folded(folded_.data() + foldedBegin, foldedEnd_[i] - foldedBegin);
            const std::string_view digits(digits_.data() + digitsBegin, digitsEnd_[i] - digitsBegin);
            hidden[i] = !query.Matches(folded, digits);
            foldedBegin = foldedEnd_[i];
            digitsBegin = digitsEnd_[i];
        }
    }
    if (!range.Empty())
        for (size_t i = 0; i < items_.size(); ++i)
            hidden[i] = hidden[i] || !ItemInRange(category_, items_[i], range);
    return hidden;
}

bool ItemInRange(const Category &category, const ZvBase *item, const DateRange &range)
{
    if (range.Empty() || !category.date)
        return true;
    // A conversation is judged by its messages alone, so one without messages fails any set range.
    if (category.Has(CategoryConversation)) {
        for (const Message &m : static_cast<const Sms *>(item)->messages)
            if (range.Contains(m.date()))
                return true;
        return false;
    }
    return range.Contains(category.date(item));
}
