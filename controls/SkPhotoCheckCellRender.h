// A picture cell of the photo grids: the thumbnail in a thin frame, under it
// the tick box and the file name; a ticked picture gets an accent frame. An
// item whose texts carry a second one (a note: "not in the backup") is drawn
// greyed, with that note in place of its picture.
#ifndef RESTAVIO_SK_PHOTO_CHECK_CELL_RENDER_H
#define RESTAVIO_SK_PHOTO_CHECK_CELL_RENDER_H

#include "SkTextCellRenderer.h"

// Picture, name and tick come from the grid's ItemGridTable; a cell that
// shows no item (after the last picture) stays blank.
class SkPhotoCheckCellRender : public SkTextCellRenderer {
public:
    static constexpr int kPictureSide = 100;  // thumbnails fit a square of this side
    static constexpr int kPad = 6;
    static constexpr int kLineHeight = 22;  // the tick box and name under the picture
    static constexpr int kCellHeight = kPad + kPictureSide + 2 + kLineHeight + kPad;

    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col) override;
    wxGridCellRenderer *Clone() const override { return new SkPhotoCheckCellRender; }

    wxRect TextRect(wxGrid &grid, const wxRect &cell) const override;
    wxRect CheckRect(wxGrid &grid, const wxRect &cell) const override;
};

#endif
