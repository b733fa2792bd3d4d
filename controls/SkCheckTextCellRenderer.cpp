// Tick box and text of a list row.
#include "SkCheckTextCellRenderer.h"

#include <wx/dc.h>
#include <wx/renderer.h>

#include "ItemGridTable.h"

namespace {
// Lays out a cell as tick box, gap and text, and draws them over the background. CheckRect is the
// base of the layout: TextRect starts from the box's right edge, so moving the box moves the text
// with it.
constexpr int kBoxLeft = 4;
constexpr int kGap = 6;
}  // namespace

wxRect SkCheckTextCellRenderer::CheckRect(wxGrid &grid, const wxRect &cell) const
{
    const wxSize box = CellCheckBoxSize(&grid);
    return wxRect(cell.x + kBoxLeft, cell.y + (cell.height - box.y) / 2, box.x, box.y);
}

wxRect SkCheckTextCellRenderer::TextRect(wxGrid &grid, const wxRect &cell) const
{
    const wxRect box = CheckRect(grid, cell);
    const int left = box.GetRight() + 1 + kGap;
    // For a cell at x 0, 100 wide, with a box 16 wide, the box covers 4 to 19, the text starts at
    // 26 and is 96 - 26 = 70 wide, which leaves 4 free at the right.
    return wxRect(left, cell.y, cell.GetRight() + 1 - 4 - left, cell.height);
}

void SkCheckTextCellRenderer::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
                                   bool isSelected)
{
    PaintBackground(grid, attr, dc, rect, isSelected);
    auto *table = dynamic_cast<ItemGridTable *>(grid.GetTable());
    const size_t item = table ? table->ItemAt(row, col) : ItemGridTable::npos;
    // A cell without an item still gets a box, an empty one; the table is not asked about npos.
    const bool checked = table && item != ItemGridTable::npos && table->IsChecked(item);
    wxRendererNative::Get().DrawCheckBox(grid.GetGridWindow(), dc, CheckRect(grid, rect),
                                         checked ? int(wxCONTROL_CHECKED) : 0);
    DrawFittedText(dc, grid.GetCellValue(row, col), TextRect(grid, rect));
}
