// Check box cell with an optional thumbnail above the box.
#include "SkPhotoCheckCellRender.h"

#include <wx/dc.h>
#include <wx/renderer.h>

namespace {

// The native check box size; asked once per process.
wxSize NativeCheckBoxSize(wxWindow *win)
{
    static wxSize size;
    if (size == wxSize())
        size = wxRendererNative::Get().GetCheckBoxSize(win);
    return size;
}

}  // namespace

void SkPhotoCheckCellRender::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
                                  bool isSelected)
{
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);

    const wxSize S = NativeCheckBoxSize(&grid);
    const wxRect box(rect.x + checkX, centred ? rect.y + (rect.height - S.y) / 2 : rect.y + checkY, S.x, S.y);

    if (checked != 0) {
        checked = wxCONTROL_CHECKED;
        if (!centred) {
            dc.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_SOLID));
            dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2);
        }
    }
    wxRendererNative::Get().DrawCheckBox(grid.GetGridWindow(), dc, box, checked);

    if (thumbnail && thumbnail->IsOk())
        dc.DrawBitmap(*thumbnail, rect.x + 6, rect.y + 6, false);

    if (!label.empty()) {
        wxDCClipper clip(dc, rect);
        dc.DrawText(label, box.x + S.x + 4, box.y);
    }
}

wxSize SkPhotoCheckCellRender::GetBestSize(wxGrid &grid, wxGridCellAttr &, wxDC &, int, int)
{
    return NativeCheckBoxSize(&grid);
}
