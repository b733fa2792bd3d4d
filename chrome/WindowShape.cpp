#include "WindowShape.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

wxRegion RoundedWindowRegion(int width, int height, double radius)
{
    if (width <= 0 || height <= 0)
        return wxRegion();
    wxBitmap mask(width, height);
    {
        wxMemoryDC dc(mask);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRoundedRectangle(0, 0, width, height, radius);
    }
    return wxRegion(mask, *wxBLACK, 0);
}
