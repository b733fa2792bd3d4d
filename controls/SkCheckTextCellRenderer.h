// The first cell of a category list row: the item's tick box, then its text.
#ifndef RESTAVIO_SK_CHECK_TEXT_CELL_RENDERER_H
#define RESTAVIO_SK_CHECK_TEXT_CELL_RENDERER_H

#include "SkTextCellRenderer.h"

// The tick comes from the grid's ItemGridTable; with another table the box
// stays empty.
class SkCheckTextCellRenderer : public SkTextCellRenderer {
public:
    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer *Clone() const override { return new SkCheckTextCellRenderer; }

    wxRect TextRect(wxGrid &grid, const wxRect &cell) const override;
    wxRect CheckRect(wxGrid &grid, const wxRect &cell) const override;
};

#endif
