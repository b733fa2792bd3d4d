// SkStaticBitmap: native control over the parent's picture. On GTK the native widget
// has no window of its own and draws straight over the parent's painting, so
// the parent's picture already shows around it; the erase handler serves
// toolkits that erase the control's own background.
#include "SkStaticBitmap.h"

#include <wx/dc.h>

wxIMPLEMENT_DYNAMIC_CLASS(SkStaticBitmap, SkStaticBitmapBase);

wxBEGIN_EVENT_TABLE(SkStaticBitmap, SkStaticBitmapBase)
    EVT_ERASE_BACKGROUND(SkStaticBitmap::OnEraseBackground)
wxEND_EVENT_TABLE()

SkStaticBitmap::SkStaticBitmap()
{
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    m_hollowBrush = new wxBrush(wxNullColour, wxBRUSHSTYLE_TRANSPARENT);

}

SkStaticBitmap::~SkStaticBitmap()
{
    delete m_hollowBrush;
}

void SkStaticBitmap::OnEraseBackground(wxEraseEvent &event)
{
    const wxBitmap &slice = GetParentSlice();
    if (slice.IsOk() && event.GetDC())
        event.GetDC()->DrawBitmap(slice, 0, 0, false);
}
