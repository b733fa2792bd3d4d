// A grid cell of the category lists: its text on one line, cut with "…" when
// it does not fit, and a selection that stays readable without the focus.
#ifndef RESTAVIO_SK_TEXT_CELL_RENDERER_H
#define RESTAVIO_SK_TEXT_CELL_RENDERER_H

#include <wx/grid.h>

class SkTextCellRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col) override;
    wxGridCellRenderer *Clone() const override { return new SkTextCellRenderer; }

    // Where the cell's text goes inside the cell rectangle `cell`.
    virtual wxRect TextRect(wxGrid &grid, const wxRect &cell) const;
    // The check box inside the cell; empty for a cell without one.
    virtual wxRect CheckRect(wxGrid &grid, const wxRect &cell) const;

protected:
    // Fills the background and sets the text colour for the selection state.
    static void PaintBackground(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, bool isSelected);
    // Draws `text` left in `room`, centred vertically, ending in "…" when cut.
    static void DrawFittedText(wxDC &dc, const wxString &text, const wxRect &room, bool centre = false);
};

// The native check box size, asked once per process.
wxSize CellCheckBoxSize(wxWindow *win);

#endif
