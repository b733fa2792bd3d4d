// Picture cell of the photo grids.
#include "SkPhotoCheckCellRender.h"

#include <wx/dc.h>
#include <wx/renderer.h>

#include "ItemGridTable.h"
#include "LineBreaks.h"

namespace {

// Draws one grid cell of a picture: background first, then the note, placeholder or thumbnail,
// then the tick frame, tick box and name. Draw looks up the item in the grid's ItemGridTable and
// takes texts, picture and tick from there. CheckRect and TextRect place the line under the
// picture, and TextRect starts where CheckRect ends, so changing one moves the other.
const wxColour kPictureFrame(0xC9, 0xD3, 0xE0);
const wxColour kAccent(0x2D, 0x7F, 0xF9);
const wxColour kWaiting(0xF4, 0xF6, 0xF9);
const wxColour kGreyedText(0x8A, 0x94, 0xA0);

// The note of an item that has no picture to show, greyed and centred in a
// dashed frame where the picture would be.
void DrawNote(wxDC &dc, const wxString &note, const wxRect &box)
{
    dc.SetBrush(wxBrush(kWaiting));
    dc.SetPen(wxPen(kPictureFrame, 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawRectangle(box);
    dc.SetTextForeground(kGreyedText);
    // Wrapping measures with the dc's font, so PaintBackground must have set it before; 4 pixels
    // stay free on either side.
    const wxArrayString lines = WrapLines(dc, note, box.width - 8);
    const int lineHeight = dc.GetCharHeight();
    // Three lines of 15 pixels in a box of 100 start 27 below its top. With more lines than fit, y
    // begins above the box and the clip cuts both ends.
    int y = box.y + (box.height - int(lines.size()) * lineHeight) / 2;
    wxDCClipper clip(dc, box);
    for (const wxString &line : lines) {
        dc.DrawText(line, box.x + (box.width - dc.GetTextExtent(line).x) / 2, y);
        y += lineHeight;
    }
}

}  // namespace

wxRect SkPhotoCheckCellRender::CheckRect(wxGrid &grid, const wxRect &cell) const
{
    const wxSize box = CellCheckBoxSize(&grid);
    // The line begins 108 below the cell's top (6 + 100 + 2); a box 16 high is then centred in its
    // 22 pixels, 3 further down.
    const int lineTop = cell.y + kPad + kPictureSide + 2;
    return wxRect(cell.x + kPad, lineTop + (kLineHeight - box.y) / 2, box.x, box.y);
}

wxRect SkPhotoCheckCellRender::TextRect(wxGrid &grid, const wxRect &cell) const
{
    const wxRect box = CheckRect(grid, cell);
    // GetRight() is the last pixel inside, hence the + 1, then a gap of 4. In a cell 112 wide at x
    // 0 with a box of 16, the name starts at 26 and has 80 pixels.
    const int left = box.GetRight() + 1 + 4;
    return wxRect(left, cell.y + kPad + kPictureSide + 2, cell.GetRight() + 1 - kPad - left, kLineHeight);
}

void SkPhotoCheckCellRender::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
                                  bool isSelected)
{
    auto *table = dynamic_cast<ItemGridTable *>(grid.GetTable());
    // A grid with another kind of table also ends up as npos, so below the early return `table` is
    // not null.
    const size_t item = table ? table->ItemAt(row, col) : ItemGridTable::npos;
    PaintBackground(grid, attr, dc, rect, isSelected && item != ItemGridTable::npos);
    if (item == ItemGridTable::npos)
        return;

    const std::vector<wxString> &texts = table->TextsOf(item);
    const wxString note = texts.size() > 1 ? texts[1] : wxString();
    // Kept now because DrawNote changes the dc's text colour, and the name is drawn after it.
    const wxColour nameColour = dc.GetTextForeground();
    const wxBitmap *picture = note.empty() ? table->PictureOf(item) : nullptr;
    if (!note.empty()) {
        DrawNote(dc, note, wxRect(rect.x + (rect.width - kPictureSide) / 2, rect.y + kPad, kPictureSide, kPictureSide));
    } else if (!picture || !picture->IsOk()) {
        // The thumbnail is still being made: its place, so nothing jumps when it comes.
        dc.SetBrush(wxBrush(kWaiting));
        dc.SetPen(wxPen(kPictureFrame, 1));
        dc.DrawRectangle(rect.x + (rect.width - kPictureSide) / 2, rect.y + kPad, kPictureSide, kPictureSide);
    } else {
        const int w = std::min(picture->GetWidth(), kPictureSide);
        const int h = std::min(picture->GetHeight(), kPictureSide);
        const int x = rect.x + (rect.width - w) / 2;
        // A picture 75 high starts 25 lower than a full one, so all end at the same height. One
        // larger than the square is cut by the clip, not scaled.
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
    // A name with a note is grey only while unselected; selected, it keeps the colour
    // PaintBackground chose to suit the selection.
    dc.SetTextForeground(note.empty() || isSelected ? nameColour : kGreyedText);
    DrawFittedText(dc, texts.empty() ? wxString() : texts[0], TextRect(grid, rect));
}

wxSize SkPhotoCheckCellRender::GetBestSize(wxGrid &, wxGridCellAttr &, wxDC &, int, int)
{
    // The same for each cell, whatever its name: 112 by 136; long names are cut instead of
    // widening the column.
    return wxSize(kPictureSide + 2 * kPad, kCellHeight);
}
