// Grid with the screens' selection rules.
#include "LvGrid.h"

wxIMPLEMENT_CLASS(LvGrid, wxGrid);

wxBEGIN_EVENT_TABLE(LvGrid, wxGrid) EVT_GRID_CELL_LEFT_CLICK(LvGrid::OnCellLeftClick) wxEND_EVENT_TABLE()

    LvGrid::LvGrid(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size, long style,
                   const wxString &name)
{
    if (Create(parent, id, pos, size, style, name))
        GetGridWindow()->Connect(wxEVT_LEFT_DOWN, wxMouseEventHandler(LvGrid::OnGridWindowLeftDown), nullptr, this);
}

void LvGrid::OnCellLeftClick(wxGridEvent &event)
{
    if (!event.ControlDown()) {
        event.Skip();
        return;
    }
    const int row = event.GetRow();
    if (IsInSelection(row, 0)) {
        DeselectRow(row);
        Refresh();
    } else {
        SelectRow(row, true);
    }
}

void LvGrid::OnGridWindowLeftDown(wxMouseEvent &event)
{
    int x = 0, y = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    if (YToRow(y) == wxNOT_FOUND)
        ClearSelection();
    event.Skip();
}

wxArrayInt LvGrid::GetSelectedRowsAll() const
{
    wxArrayInt rows = GetSelectedRows();
    const wxGridCellCoordsArray topLeft = GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottomRight = GetSelectionBlockBottomRight();
    if (!topLeft.empty() && !bottomRight.empty()) {
        const size_t blocks = std::min(topLeft.size(), bottomRight.size());
        for (size_t b = 0; b < blocks; ++b)
            for (int r = topLeft[b].GetRow(); r <= bottomRight[b].GetRow(); ++r)
                rows.Add(r);
    }
    return rows;
}

void LvGrid::RefreshCell(int row, int col)
{
    wxRect rect = CellToRect(row, col);
    if (rect.width <= 0 || rect.height <= 0)
        return;
    int x = 0, y = 0;
    CalcScrolledPosition(rect.x, rect.y, &x, &y);
    rect.x = x;
    rect.y = y;
    GetGridWindow()->RefreshRect(rect, true);
}

void LvGrid::UseFixedLayout()
{
    HideCellEditControl();
    SetCellHighlightPenWidth(0);
    DisableDragGridSize();
    DisableDragColSize();
    DisableDragRowSize();
    SetUseNativeColLabels(true);
}
