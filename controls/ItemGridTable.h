// A grid table that reads its cells from a list of items instead of holding
// copies: a row costs only its place in the shown order and its tick.
#ifndef RESTAVIO_ITEM_GRID_TABLE_H
#define RESTAVIO_ITEM_GRID_TABLE_H

#include <wx/bitmap.h>
#include <wx/grid.h>

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

class ItemGridTable : public wxGridTableBase {
public:
    // The texts of one item, column by column.
    using RowTexts = std::function<std::vector<wxString>(size_t item)>;
    // Makes an item's picture when its cell is drawn (window thread); an
    // invalid bitmap while there is none yet, which is asked for again.
    using Picture = std::function<wxBitmap(size_t item)>;
    // Bitmaps kept for drawn cells: several screens of a photo grid, so that
    // a repaint or a short scroll makes none again, at ~40 KB each.
    static constexpr size_t kKeptPictures = 200;
    static constexpr size_t npos = static_cast<size_t>(-1);

    // `perRow` 1: one item per row, `columns` texts each. More: that many
    // items side by side, one per column (picture grids); `columns` is then
    // perRow and a cell reads the item's first text.
    ItemGridTable(size_t items, int columns, RowTexts texts, int perRow = 1);

    int GetNumberRows() override;
    int GetNumberCols() override;
    wxString GetValue(int row, int col) override;
    void SetValue(int, int, const wxString &) override {}  // read only
    bool IsEmptyCell(int row, int col) override;
    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString &label) override;

    // The items shown; and all of them, the hidden ones too.
    size_t ItemCount() const { return order_.size(); }
    size_t TotalCount() const { return all_.size(); }
    bool OneItemPerRow() const { return perRow_ == 1; }
    // The item shown in a cell; npos for a cell that shows none.
    size_t ItemAt(int row, int col = 0) const;
    // Where an item is shown.
    wxGridCellCoords CellOf(size_t item) const;
    // The texts of an item (the last one asked is kept: a row is painted cell by cell).
    const std::vector<wxString> &TextsOf(size_t item);
    // Forgets the kept texts, which were made in the language of their time.
    void ForgetCachedTexts() { cachedItem_ = npos; }

    // Reorders the items (stable); ticks stay with their items.
    void Sort(const std::function<bool(size_t a, size_t b)> &less);
    // Shows only the items whose entry is 0 (by item; empty: all), in their
    // order. Hidden items keep their ticks.
    void SetHidden(std::vector<uint8_t> hidden);
    std::vector<size_t> ShownOrder() const;

    bool IsChecked(size_t item) const;
    void SetChecked(size_t item, bool on);
    // Ticks or clears the shown items.
    void SetAllChecked(bool on);
    size_t CheckedCount() const { return checkedCount_; }
    // Every shown item is ticked.
    bool AllChecked() const;
    // The ticked items in the order they are listed, hidden ones included.
    std::vector<size_t> CheckedInShownOrder() const;
    size_t HiddenCheckedCount() const;
    bool IsHidden(size_t item) const { return item < hidden_.size() && hidden_[item] != 0; }

    // Pictures are made by `picture` on first drawing and the `kept` last
    // drawn ones are kept; the least recently drawn goes first.
    void SetPicture(Picture picture, size_t kept = kKeptPictures);
    // An item's picture, null while there is none. The pointer is good until
    // the next call.
    const wxBitmap *PictureOf(size_t item);
    // Makes every picture again when next drawn (they changed).
    void ForgetPictures();
    size_t KeptPictureCount() const { return pictures_.size(); }
    size_t MadePictureCount() const { return picturesMade_; }

private:
    void ShowUnhidden();

    std::vector<uint32_t> all_;     // listed position -> item, hidden ones too
    std::vector<uint32_t> order_;   // shown position -> item
    std::vector<uint8_t> hidden_;   // by item; empty: none
    std::vector<uint8_t> checked_;  // by item
    size_t checkedCount_ = 0;
    int columns_;
    int perRow_;
    RowTexts texts_;
    Picture picture_;
    size_t keptPictures_ = kKeptPictures;
    std::list<std::pair<size_t, wxBitmap>> pictures_;  // most recently drawn first
    std::unordered_map<size_t, std::list<std::pair<size_t, wxBitmap>>::iterator> pictureOf_;
    size_t picturesMade_ = 0;
    std::vector<wxString> labels_;
    size_t cachedItem_ = npos;
    std::vector<wxString> cachedTexts_;
};

#endif
