// A text cell with a state picture in front (the backup list's first column).
#ifndef RESTAVIO_SK_PDF_ITEM_GRID_CELL_RENDERER_H
#define RESTAVIO_SK_PDF_ITEM_GRID_CELL_RENDERER_H

#include <wx/grid.h>

class SkPdfItemGridCellRenderer : public wxGridCellStringRenderer {
public:
    SkPdfItemGridCellRenderer();  // loads "image/base/lock.png" and "image/base/delete.png"
    ~SkPdfItemGridCellRenderer() override;

    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer *Clone() const override { return new SkPdfItemGridCellRenderer; }

    wxBitmap *lockPicture = nullptr;    // owned
    wxBitmap *deletePicture = nullptr;  // owned
    int iconKind = 0;                   // 0 lock picture, 1 delete picture, other: none
    wxString label;
};

#endif
