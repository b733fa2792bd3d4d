#include "WindowShape.h"

#include <algorithm>
#include <cmath>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

namespace {

// The part of the rounded rectangle (0, 0, width, height) that lies in the
// rows top .. top + rows - 1, drawn as a mask of just those rows: the
// painter's pixels depend only on where the outline passes.
wxRegion DrawnRows(int width, int height, double radius, int top, int rows)
{
    wxBitmap mask(width, rows);
    {
        wxMemoryDC dc(mask);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRoundedRectangle(0, -top, width, height, radius);
    }
    wxRegion region(mask, *wxBLACK, 0);
    region.Offset(0, top);
    return region;
}

}  // namespace

wxRegion RoundedWindowRegion(int width, int height, double radius)
{
    if (width <= 0 || height <= 0)
        return wxRegion();
    // Only the rows that hold the corners' curves are drawn and scanned; a
    // whole window's mask made this a noticeable part of the program's start.
    const int band = int(std::ceil(std::max(radius, 0.0))) + 2;
    if (height <= 2 * band)
        return DrawnRows(width, height, radius, 0, height);
    wxRegion region = DrawnRows(width, height, radius, 0, band);
    region.Union(0, band, width, height - 2 * band);
    region.Union(DrawnRows(width, height, radius, height - band, band));
    return region;
}
