// A check box cell, optionally with a thumbnail above the box (category and photo grids).
#ifndef RESTAVIO_SK_PHOTO_CHECK_CELL_RENDER_H
#define RESTAVIO_SK_PHOTO_CHECK_CELL_RENDER_H

#include <wx/grid.h>

class SkPhotoCheckCellRender : public wxGridCellRenderer {
public:
    SkPhotoCheckCellRender() = default;
    ~SkPhotoCheckCellRender() override = default;

    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col) override;
    wxGridCellRenderer *Clone() const override { return new SkPhotoCheckCellRender; }

    wxBitmap *thumbnail = nullptr;  // not owned: the photo item's
    wxString label;
    int checkX = 2;
    int checkY = 120;      // top of the box when not centred
    bool centred = false;  // true: box vertically centred (text rows)
    int checked = 0;       // 0 unchecked, anything else checked
};

#endif
