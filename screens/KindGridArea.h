// The grid area of the recovery screen: one grid per category, made when
// first shown (tables that read the category's items, nothing is copied),
// sorted by a column header and ticked by their check boxes; the details
// pane under the grids of categories that have details, and "Check All".
#ifndef KIND_GRID_AREA_H
#define KIND_GRID_AREA_H

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/gdicmn.h>

#include "ExportFlow.h"
#include "ItemModel.h"

class wxCheckBox;
class wxGrid;
class wxGridEvent;
class wxString;
class wxTextCtrl;
class wxWindow;
class ItemGridTable;
class LvGrid;
struct Category;
struct TaskRecord;

class KindGridArea {
public:
    // What the area leaves to its owner.
    struct Hooks {
        // A photo grid was made whose thumbnails are still to be decoded.
        std::function<void(ItemList *items, wxGrid *grid)> startThumbnails;
        // A chat of a conversation category was chosen in its grid.
        std::function<void(const Category &screen, int kind, const ZvBase *item)> chatChosen;
        // The user ticked or unticked items of `kind`.
        std::function<void(int kind)> ticksChanged;
    };

    // Makes "Check All" (its window id `checkAllId`) under the theme's room
    // for the grids in `parent`; the grids come later, in the same parent.
    void Create(wxWindow *parent, int checkAllId, Hooks hooks);
    // The grids' room: every grid, its pane and "Check All" move there.
    void Place(const wxRect &room);
    // The device whose categories the grids show.
    void SetDevice(Device *device) { device_ = device; }
    // "Check All" and every grid in the current language.
    void ApplyLanguage();

    // Hides the current grid (it stays current) and clears "Check All".
    void Leave();
    // Makes `kind`'s grid (when first shown) and its columns current; false
    // when the category is unknown or not read yet.
    bool Open(int kind);
    // Shows the current grid, its pane and its tick state.
    void ShowCurrent();
    // Hides the grid and the pane; nothing is current.
    void Close();

    void SetAllChecks(bool state);
    // The ticked items of the current grid, in the order it shows them.
    void CollectCheckedIndices(std::vector<int32_t> &indices) const;
    // Ticks or clears every item of every category read so far (a grid not
    // made yet is made hidden, its pictures decoded when first shown).
    void SetEveryCheck(bool state);
    // The ticked items of every category, in the order each grid shows them.
    std::vector<TickedItems> CollectTicked() const;
    size_t TickedCount(int kind) const;
    // Whether every item of every category read so far is ticked (false
    // when there are none).
    bool EverythingTicked() const;
    // A batch of thumbnails "first:last" has arrived for `record`'s grid.
    static void ShowThumbnails(const wxString &range, const TaskRecord &record);

    wxGrid *Current() const { return current_; }
    int CurrentKind() const { return currentKind_; }
    ItemList *CurrentItems() const { return currentItems_; }
    wxCheckBox *CheckAll() const { return checkAll_; }
    wxTextCtrl *Details() const { return details_; }

private:
    // `shown`: also starts decoding its pictures.
    LvGrid *CreateGrid(int kind, bool shown);
    // A grid in the room as its category wants it: its width, the pane under it.
    void SizeGrid(int kind, wxGrid *grid);
    ItemGridTable *TableOfKind(int kind) const;
    // Labels and widths of a text grid's columns, in the current language.
    void SetupColumns(int kind, wxGrid *grid);
    // Sorts a grid by a column; `forward`: the column's first order.
    void SortGrid(wxGrid *grid, int kind, int col, bool forward);
    void OnColumnSort(wxGridEvent &event);
    void OnTextCellSelected(wxGridEvent &event);
    // The larger view of the picture in a cell of a photo grid, until closed.
    void ShowPicture(int kind, wxGrid *grid, int row, int col);
    // Shows in the pane what the selected row of a text grid cannot.
    void ShowDetails(int kind, wxGrid *grid, int row);
    // "Check All" shows whether every item of the current grid is ticked.
    void ShowTickState();

    wxWindow *parent_ = nullptr;
    Hooks hooks_;
    Device *device_ = nullptr;
    wxRect room_;
    wxGrid *current_ = nullptr;
    int currentKind_ = 0;
    ItemList *currentItems_ = nullptr;
    wxTextCtrl *details_ = nullptr;  // under the grids of kinds that have details
    wxCheckBox *checkAll_ = nullptr;
    std::vector<wxGrid *> picturesWaiting_;  // made hidden, thumbnails not started
};

#endif
