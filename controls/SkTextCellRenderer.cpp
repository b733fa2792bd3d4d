// Text cell of the category lists.
#include "SkTextCellRenderer.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>

namespace {

// Paints a grid cell as a background and one line of text. PaintBackground must come first: it
// sets the font and colour with which DrawFittedText measures and draws. Draw and GetBestSize both
// ask the virtual TextRect for the text's place, so a derived cell can move the text by overriding
// it.
constexpr int kTextMargin = 4;

// Without the focus the toolkit paints a selected row grey under white text,
// which cannot be read; a light accent tint under dark text can.
const wxColour kUnfocusedSelection(0xD6, 0xE6, 0xFE);
const wxColour kDarkText(0x1F, 0x29, 0x33);

}  // namespace

wxSize CellCheckBoxSize(wxWindow *win)
{
    static wxSize size;
    // A size of 0 by 0 counts as not yet asked; the first other answer serves every later window.
    if (size == wxSize())
        size = wxRendererNative::Get().GetCheckBoxSize(win);
    return size;
}

void SkTextCellRenderer::PaintBackground(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, bool isSelected)
{
    wxColour back = attr.GetBackgroundColour();
    wxColour text = attr.GetTextColour();
    if (isSelected && grid.IsThisEnabled()) {
        // The focus may sit on the grid or on its inner cell window, so both are asked. A disabled
        // grid shows no selection.
        const bool focused = grid.HasFocus() || grid.GetGridWindow()->HasFocus();
        back = focused ? grid.GetSelectionBackground() : kUnfocusedSelection;
        text = focused ? grid.GetSelectionForeground() : kDarkText;
    }
    dc.SetBrush(wxBrush(back));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(text);
    dc.SetFont(attr.GetFont());
}

void SkTextCellRenderer::DrawFittedText(wxDC &dc, const wxString &text, const wxRect &room, bool centre)
{
    if (text.empty() || room.width <= 0)
        return;
    // One line: a line break inside a value would push the rest out of the row.
    wxString line = text;
    // The pair goes first, or "\r\n" would turn into two spaces.
    line.Replace("\r\n", " ");
    line.Replace("\n", " ");
    line.Replace("\r", " ");
    line.Replace("\t", " ");
    // Without flags an "&" in the value stays an ordinary character and is not taken for a
    // mnemonic mark.
    const wxString shown = wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, room.width, wxELLIPSIZE_FLAGS_NONE);
    const wxSize size = dc.GetTextExtent(shown);
    wxDCClipper clip(dc, room);
    // Text wider than the room starts at its left edge, never before it.
    const int x = centre ? room.x + std::max(0, (room.width - size.x) / 2) : room.x;
    dc.DrawText(shown, x, room.y + (room.height - size.y) / 2);
}

wxRect SkTextCellRenderer::TextRect(wxGrid &, const wxRect &cell) const
{
    return wxRect(cell.x + kTextMargin, cell.y, cell.width - 2 * kTextMargin, cell.height);
}

wxRect SkTextCellRenderer::CheckRect(wxGrid &, const wxRect &) const
{
    return wxRect();
}

void SkTextCellRenderer::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
                              bool isSelected)
{
    PaintBackground(grid, attr, dc, rect, isSelected);
    DrawFittedText(dc, grid.GetCellValue(row, col), TextRect(grid, rect));
}

wxSize SkTextCellRenderer::GetBestSize(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col)
{
    dc.SetFont(attr.GetFont());
    const wxSize text = dc.GetTextExtent(grid.GetCellValue(row, col));
    // A trial cell 1000 wide shows what TextRect takes away: here 2 * 4 pixels, so a text of 50
    // asks for 58. An override's own margins are counted the same way.
    const wxRect room = TextRect(grid, wxRect(0, 0, 1000, text.y));
    return wxSize(text.x + (1000 - room.width), text.y);
}
