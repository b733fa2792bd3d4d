// Virtual grid table over an item list.
#include "ItemGridTable.h"

#include <algorithm>
#include <numeric>

// Answers a grid's questions from item numbers: a cell gives a position in order_, that gives an
// item, and the callback gives the item's texts. all_ keeps the full sorted list, while order_ is
// rebuilt from it by ShowUnhidden after each Sort or SetHidden. Ticks, hidden flags and pictures
// are stored by item number, so reordering leaves them untouched. Neither Sort nor SetHidden tells
// the grid that its rows changed; that is left to the caller.
ItemGridTable::ItemGridTable(size_t items, int columns, RowTexts texts, int perRow)
    : all_(items), order_(items), checked_(items, 0), columns_(std::max(columns, 0)), perRow_(std::max(perRow, 1)),
      texts_(std::move(texts)), labels_(columns_)
{
    std::iota(all_.begin(), all_.end(), 0u);
    std::iota(order_.begin(), order_.end(), 0u);
}

int ItemGridTable::GetNumberRows()
{
    // Rounds up so that a partly filled last row counts: 7 items at 3 per row give (7 + 2) / 3 = 3
    // rows.
    return static_cast<int>((order_.size() + perRow_ - 1) / perRow_);
}

int ItemGridTable::GetNumberCols()
{
    return columns_;
}

size_t ItemGridTable::ItemAt(int row, int col) const
{
    if (row < 0 || col < 0 || col >= columns_)
        return npos;
    // With one item per row the column plays no part; otherwise cells fill from left to right, so
    // row 2, column 1 at 3 per row is position 7. Cells past the last item give npos.
    const size_t shown = perRow_ == 1 ? static_cast<size_t>(row) : static_cast<size_t>(row) * perRow_ + col;
    return shown < order_.size() ? order_[shown] : npos;
}

wxGridCellCoords ItemGridTable::CellOf(size_t item) const
{
    // A linear search through the shown items; a hidden item is not among them and gives (-1, -1).
    const auto found = std::find(order_.begin(), order_.end(), static_cast<uint32_t>(item));
    if (found == order_.end())
        return wxGridCellCoords(-1, -1);
    const int shown = static_cast<int>(found - order_.begin());
    return perRow_ == 1 ? wxGridCellCoords(shown, 0) : wxGridCellCoords(shown / perRow_, shown % perRow_);
}

const std::vector<wxString> &ItemGridTable::TextsOf(size_t item)
{
    // Keeps one item's texts, so painting a row's cells calls the callback once. The returned
    // reference is refilled by a call for another item.
    if (item != cachedItem_) {
        cachedTexts_ = texts_ && item < all_.size() ? texts_(item) : std::vector<wxString>();
        cachedItem_ = item;
    }
    return cachedTexts_;
}

wxString ItemGridTable::GetValue(int row, int col)
{
    const size_t item = ItemAt(row, col);
    if (item == npos)
        return wxString();
    const std::vector<wxString> &texts = TextsOf(item);
    const size_t at = perRow_ == 1 ? static_cast<size_t>(col) : 0;
    return at < texts.size() ? texts[at] : wxString();
}

bool ItemGridTable::IsEmptyCell(int row, int col)
{
    return GetValue(row, col).empty();
}

wxString ItemGridTable::GetColLabelValue(int col)
{
    return col >= 0 && col < columns_ ? labels_[col] : wxString();
}

void ItemGridTable::SetColLabelValue(int col, const wxString &label)
{
    if (col >= 0 && col < columns_)
        labels_[col] = label;
}

void ItemGridTable::Sort(const std::function<bool(size_t a, size_t b)> &less)
{
    // Sorts the full list, so hidden items also get their new places and reappear there once
    // shown. Ties keep the order of the sort before.
    std::stable_sort(all_.begin(), all_.end(), [&less](uint32_t a, uint32_t b) { return less(a, b); });
    ShowUnhidden();
}

void ItemGridTable::SetHidden(std::vector<uint8_t> hidden)
{
    hidden_ = std::move(hidden);
    ShowUnhidden();
}

void ItemGridTable::ShowUnhidden()
{
    order_.clear();
    // An item beyond the end of hidden_ counts as shown, so an empty or short list is fine.
    for (uint32_t item : all_)
        if (item >= hidden_.size() || !hidden_[item])
            order_.push_back(item);
}

std::vector<size_t> ItemGridTable::ShownOrder() const
{
    return std::vector<size_t>(order_.begin(), order_.end());
}

bool ItemGridTable::IsChecked(size_t item) const
{
    return item < checked_.size() && checked_[item] != 0;
}

void ItemGridTable::SetChecked(size_t item, bool on)
{
    // Leaving when nothing changes keeps checkedCount_ equal to the number of set entries.
    if (item >= checked_.size() || (checked_[item] != 0) == on)
        return;
    checked_[item] = on ? 1 : 0;
    checkedCount_ += on ? 1 : -1;
}

void ItemGridTable::SetAllChecked(bool on)
{
    // With nothing hidden, all entries are filled at once and the count set directly; otherwise
    // just the shown items change, one by one, so hidden ticks survive.
    if (order_.size() == all_.size()) {
        std::fill(checked_.begin(), checked_.end(), on ? 1 : 0);
        checkedCount_ = on ? checked_.size() : 0;
        return;
    }
    for (uint32_t item : order_)
        SetChecked(item, on);
}

bool ItemGridTable::AllChecked() const
{
    // An empty list does not count as fully ticked.
    if (order_.empty())
        return false;
    if (order_.size() == all_.size())
        return checkedCount_ == all_.size();
    return std::all_of(order_.begin(), order_.end(), [this](uint32_t item) { return checked_[item] != 0; });
}

size_t ItemGridTable::HiddenCheckedCount() const
{
    size_t count = 0;
    for (size_t item = 0; item < hidden_.size() && item < checked_.size(); ++item)
        count += hidden_[item] && checked_[item];
    return count;
}

std::vector<size_t> ItemGridTable::CheckedInShownOrder() const
{
    std::vector<size_t> items;
    items.reserve(checkedCount_);
    for (uint32_t item : all_)
        if (checked_[item])
            items.push_back(item);
    return items;
}

void ItemGridTable::SetPicture(Picture picture, size_t kept)
{
    picture_ = std::move(picture);
    // At least 1, because PictureOf would otherwise take the back of an empty list.
    keptPictures_ = std::max<size_t>(kept, 1);
    ForgetPictures();
}

const wxBitmap *ItemGridTable::PictureOf(size_t item)
{
    if (!picture_)
        return nullptr;
    auto found = pictureOf_.find(item);
    if (found != pictureOf_.end()) {
        // Moves the entry to the front as the most recent. Splicing keeps list iterators valid, so
        // pictureOf_ needs no update.
        pictures_.splice(pictures_.begin(), pictures_, found->second);
        return &found->second->second;
    }
    wxBitmap made = picture_(item);
    ++picturesMade_;
    // A failed picture is not stored, so the next drawing asks again; the attempt is counted all
    // the same.
    if (!made.IsOk())
        return nullptr;
    // Makes room before adding; the map entry goes first, since its key is read from the list node
    // about to be removed.
    if (pictures_.size() >= keptPictures_) {
        pictureOf_.erase(pictures_.back().first);
        pictures_.pop_back();
    }
    pictures_.emplace_front(item, std::move(made));
    pictureOf_[item] = pictures_.begin();
    return &pictures_.front().second;
}

void ItemGridTable::ForgetPictures()
{
    pictures_.clear();
    pictureOf_.clear();
}
