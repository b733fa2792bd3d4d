// Grid with the screens' selection rules.
#include "LvGrid.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <vector>

#include "ItemGridTable.h"
#include "SkTextCellRenderer.h"

// Adds Ctrl+click row toggling to a grid and, once UseItemTicks has been called, item ticks and
// tooltips for cut texts. Cell clicks and keys arrive through the event table, while presses and
// motion are caught on the inner grid window. A press on a tick box and the space key both end in
// ToggleTick, which changes the ItemGridTable, repaints one cell and runs the callback.
// GetSelectedRowsAll merges the grid's row and block selections into one list.
wxIMPLEMENT_CLASS(LvGrid, wxGrid);

// clang-format off
wxBEGIN_EVENT_TABLE(LvGrid, wxGrid)
    EVT_GRID_CELL_LEFT_CLICK(LvGrid::OnCellLeftClick)
    EVT_KEY_DOWN(LvGrid::OnKeyDown)
wxEND_EVENT_TABLE()
// clang-format on

LvGrid::LvGrid(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size, long style, const wxString &name)
{
    if (Create(parent, id, pos, size, style, name)) {
        // The inner window exists once Create has succeeded; passing this as the last argument
        // runs the handler on the grid, not on that window.
        GetGridWindow()->Connect(wxEVT_LEFT_DOWN, wxMouseEventHandler(LvGrid::OnGridWindowLeftDown), nullptr, this);
        GetGridWindow()->Connect(wxEVT_MOTION, wxMouseEventHandler(LvGrid::OnGridWindowMotion), nullptr, this);
    }
}

void LvGrid::OnCellLeftClick(wxGridEvent &event)
{
    // Without Ctrl the event goes on to wxGrid's own selecting; with Ctrl it stops here, so the
    // default handling cannot undo the toggle.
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
    // Mouse positions count from the visible corner, but rows, columns and CellToRect count from
    // the top of the content: scrolled down by 200, a press at y 30 is at 230.
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    const int row = YToRow(y);
    // A press where there is no row, such as below the last one, clears the selection.
    if (row == wxNOT_FOUND) {
        ClearSelection();
    } else if (itemTicks_) {
        const int col = XToCol(x);
        if (SkTextCellRenderer *renderer = col == wxNOT_FOUND ? nullptr : TextRendererAt(row, col)) {
            // A little slack around the box: it is small.
            const wxRect box = renderer->CheckRect(*this, CellToRect(row, col)).Inflate(3);
            renderer->DecRef();
            if (!box.IsEmpty() && box.Contains(x, y))
                ToggleTick(row, col);
        }
    }
    // Passed on even after a tick, so the grid still handles the press as a normal cell click.
    event.Skip();
}

void LvGrid::OnGridWindowMotion(wxMouseEvent &event)
{
    event.Skip();
    if (!itemTicks_)
        return;
    int x = 0, y = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    const wxGridCellCoords cell(YToRow(y), XToCol(x));
    // Within one cell the tooltip stays as it is, which saves measuring the text on each movement.
    if (cell == tipCell_)
        return;
    tipCell_ = cell;
    const wxString tip = cell.GetRow() < 0 || cell.GetCol() < 0 ? wxString() : CutTextTip(cell.GetRow(), cell.GetCol());
    if (tip.empty())
        GetGridWindow()->UnsetToolTip();
    else
        GetGridWindow()->SetToolTip(tip);
}

void LvGrid::OnKeyDown(wxKeyEvent &event)
{
    if (!itemTicks_ || event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    ToggleTick(GetGridCursorRow(), GetGridCursorCol());
}

SkTextCellRenderer *LvGrid::TextRendererAt(int row, int col)
{
    wxGridCellRenderer *renderer = GetCellRenderer(row, col);
    auto *text = dynamic_cast<SkTextCellRenderer *>(renderer);
    // GetCellRenderer hands over a counted reference. One of another type is released here; a
    // matching one goes to the caller with its reference.
    if (!text && renderer)
        renderer->DecRef();
    return text;  // the caller releases it
}

void LvGrid::UseItemTicks(std::function<void()> changed)
{
    itemTicks_ = true;
    ticksChanged_ = std::move(changed);
}

bool LvGrid::ToggleTick(int row, int col)
{
    auto *table = dynamic_cast<ItemGridTable *>(GetTable());
    if (!table || row < 0 || col < 0)
        return false;
    // With one item per row the tick belongs to the row, so any column leads to the cell in column
    // 0.
    const size_t item = table->ItemAt(row, table->OneItemPerRow() ? 0 : col);
    if (item == ItemGridTable::npos)
        return false;
    table->SetChecked(item, !table->IsChecked(item));
    RefreshCell(row, table->OneItemPerRow() ? 0 : col);
    // Runs after the table has changed, so the callback can read the new tick counts.
    if (ticksChanged_)
        ticksChanged_();
    return true;
}

wxString LvGrid::CutTextTip(int row, int col)
{
    if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols())
        return wxString();
    SkTextCellRenderer *renderer = TextRendererAt(row, col);
    if (!renderer)
        return wxString();
    const wxRect room = renderer->TextRect(*this, CellToRect(row, col));
    renderer->DecRef();
    const wxString text = GetCellValue(row, col);
    if (text.empty())
        return text;
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetCellFont(row, col));
    const bool oneLine = text.find_first_of("\r\n") == wxString::npos;
    // Text with a line break gets a tip whatever its width. A single line gets one when wider than
    // its room: 180 in 150 does, 150 in 150 does not.
    return !oneLine || dc.GetTextExtent(text).x > room.width ? text : wxString();
}

wxArrayInt LvGrid::GetSelectedRowsAll() const
{
    // The toolkit lists a selected row both as a row and as a block of its
    // own, and blocks may overlap: each row is taken once, where first met.
    const int count = GetNumberRows();
    std::vector<bool> seen(static_cast<size_t>(std::max(count, 0)), false);
    wxArrayInt rows;
    auto take = [&](int r) {
        if (r < 0 || r >= count || seen[static_cast<size_t>(r)])
            return;
        seen[static_cast<size_t>(r)] = true;
        rows.Add(r);
    };
    for (int r : GetSelectedRows())
        take(r);
    const wxGridCellCoordsArray topLeft = GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottomRight = GetSelectionBlockBottomRight();
    const size_t blocks = std::min(topLeft.size(), bottomRight.size());
    // A block counts by its rows alone: one from row 2 to row 4 adds 2, 3 and 4 even if it covers
    // a single column.
    for (size_t b = 0; b < blocks; ++b)
        for (int r = topLeft[b].GetRow(); r <= bottomRight[b].GetRow(); ++r)
            take(r);
    return rows;
}

void LvGrid::RefreshCell(int row, int col)
{
    wxRect rect = CellToRect(row, col);
    if (rect.width <= 0 || rect.height <= 0)
        return;
    int x = 0, y = 0;
    // The reverse of the mouse conversion: CellToRect gives content coordinates, while RefreshRect
    // expects those of the visible window.
    CalcScrolledPosition(rect.x, rect.y, &x, &y);
    rect.x = x;
    rect.y = y;
    GetGridWindow()->RefreshRect(rect, true);
}

void LvGrid::UseFixedLayout()
{
    HideCellEditControl();
    // Width 0 hides the frame around the current cell, but the cursor remains, and the space key
    // still ticks at its position.
    SetCellHighlightPenWidth(0);
    DisableDragGridSize();
    DisableDragColSize();
    DisableDragRowSize();
    SetUseNativeColLabels(true);
}
