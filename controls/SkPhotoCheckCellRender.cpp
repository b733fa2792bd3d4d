// Picture cell of the photo grids.
#include "SkPhotoCheckCellRender.h"

#include <wx/dc.h>
#include <wx/renderer.h>

#include "ItemGridTable.h"

namespace {

const wxColour kPictureFrame(0xC9, 0xD3, 0xE0);
const wxColour kAccent(0x2D, 0x7F, 0xF9);
const wxColour kWaiting(0xF4, 0xF6, 0xF9);

}  // namespace

wxRect SkPhotoCheckCellRender::CheckRect(wxGrid &grid, const wxRect &cell) const
{
    const wxSize box = CellCheckBoxSize(&grid);
    const int lineTop = cell.y + kPad + kPictureSide + 2;
    return wxRect(cell.x + kPad, lineTop + (kLineHeight - box.y) / 2, box.x, box.y);
}

wxRect SkPhotoCheckCellRender::TextRect(wxGrid &grid, const wxRect &cell) const
{
    const wxRect box = CheckRect(grid, cell);
    const int left = box.GetRight() + 1 + 4;
    return wxRect(left, cell.y + kPad + kPictureSide + 2, cell.GetRight() + 1 - kPad - left, kLineHeight);
}

void SkPhotoCheckCellRender::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
                                  bool isSelected)
{
    auto *table = dynamic_cast<ItemGridTable *>(grid.GetTable());
    const size_t item = table ? table->ItemAt(row, col) : ItemGridTable::npos;
    PaintBackground(grid, attr, dc, rect, isSelected && item != ItemGridTable::npos);
    if (item == ItemGridTable::npos)
        return;

    const wxBitmap *picture = table->PictureOf(item);
    if (!picture || !picture->IsOk()) {
        // The thumbnail is still being made: its place, so nothing jumps when it comes.
        dc.SetBrush(wxBrush(kWaiting));
        dc.SetPen(wxPen(kPictureFrame, 1));
        dc.DrawRectangle(rect.x + (rect.width - kPictureSide) / 2, rect.y + kPad, kPictureSide, kPictureSide);
    } else {
        const int w = std::min(picture->GetWidth(), kPictureSide);
        const int h = std::min(picture->GetHeight(), kPictureSide);
        const int x = rect.x + (rect.width - w) / 2;
        const int y = rect.y + kPad + (kPictureSide - h);  // sits on the name line
        {
            wxDCClipper clip(dc, wxRect(x, y, w, h));
            dc.DrawBitmap(*picture, x, y, true);
        }
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(kPictureFrame, 1));
        dc.DrawRectangle(x - 1, y - 1, w + 2, h + 2);
    }

    const bool checked = table->IsChecked(item);
    if (checked) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(kAccent, 2));
        dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2);
    }
    wxRendererNative::Get().DrawCheckBox(grid.GetGridWindow(), dc, CheckRect(grid, rect),
                                         checked ? int(wxCONTROL_CHECKED) : 0);
    DrawFittedText(dc, grid.GetCellValue(row, col), TextRect(grid, rect));
}

wxSize SkPhotoCheckCellRender::GetBestSize(wxGrid &, wxGridCellAttr &, wxDC &, int, int)
{
    return wxSize(kPictureSide + 2 * kPad, kCellHeight);
}
