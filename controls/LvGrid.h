// The grid of both screens, with Ctrl+click toggling and click-below-rows clearing.
#ifndef RESTAVIO_LV_GRID_H
#define RESTAVIO_LV_GRID_H

#include <wx/grid.h>

class LvGrid : public wxGrid {
public:
    LvGrid(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
           long style = wxWANTS_CHARS, const wxString &name = wxASCII_STR(wxGridNameStr));

    // The selected rows, then every row of every selected block (a row may occur twice).
    wxArrayInt GetSelectedRowsAll() const;
    // Repaints one cell; nothing for a cell of zero width or height.
    void RefreshCell(int row, int col);
    // The look every grid of the screens shares: no cell editor, no highlight
    // frame, sizes fixed against dragging, the toolkit's own column labels.
    void UseFixedLayout();

protected:
    void OnCellLeftClick(wxGridEvent &event);
    void OnGridWindowLeftDown(wxMouseEvent &event);

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_CLASS(LvGrid);
};

#endif
