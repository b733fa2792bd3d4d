// The grid of both screens, with Ctrl+click toggling and click-below-rows
// clearing; over an ItemGridTable also ticks by check box and tips for cut texts.
#ifndef RESTAVIO_LV_GRID_H
#define RESTAVIO_LV_GRID_H

#include <functional>

#include <wx/grid.h>

class SkTextCellRenderer;

class LvGrid : public wxGrid {
public:
    LvGrid(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
           long style = wxWANTS_CHARS, const wxString &name = wxASCII_STR(wxGridNameStr));

    // The selected rows, then the other rows of the selected blocks; each row once.
    wxArrayInt GetSelectedRowsAll() const;
    // Repaints one cell; nothing for a cell of zero width or height.
    void RefreshCell(int row, int col);
    // The look every grid of the screens shares: no cell editor, no highlight
    // frame, sizes fixed against dragging, the toolkit's own column labels.
    void UseFixedLayout();

    // With an ItemGridTable: a click on a cell's check box, or Space on the
    // current row or cell, ticks or unticks its item, and `changed` is called
    // after; a click anywhere else only selects. Cells whose text is cut show
    // the whole text as a tip.
    void UseItemTicks(std::function<void()> changed);
    // Ticks or unticks the item of a cell; false when the cell shows none.
    bool ToggleTick(int row, int col);
    // The tip a cell would show: its whole text when the cell cuts it, else "".
    wxString CutTextTip(int row, int col);

protected:
    void OnCellLeftClick(wxGridEvent &event);
    void OnGridWindowLeftDown(wxMouseEvent &event);
    void OnGridWindowMotion(wxMouseEvent &event);
    void OnKeyDown(wxKeyEvent &event);

private:
    SkTextCellRenderer *TextRendererAt(int row, int col);

    bool itemTicks_ = false;
    std::function<void()> ticksChanged_;
    wxGridCellCoords tipCell_;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_CLASS(LvGrid);
};

#endif
