// SkStaticBitmap: native control over the parent's picture. On GTK the native widget
// has no window of its own and draws straight over the parent's painting, so
// the parent's picture already shows around it; the erase handler serves
// toolkits that erase the control's own background.
#include "SkStaticBitmap.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkStaticBitmap, SkStaticBitmapBase);

// clang-format off
wxBEGIN_EVENT_TABLE(SkStaticBitmap, SkStaticBitmapBase)
    EVT_ERASE_BACKGROUND(SkStaticBitmap::OnEraseBackground)
wxEND_EVENT_TABLE()
// clang-format on

SkStaticBitmap::SkStaticBitmap() : SkStaticBitmapBase(wxBG_STYLE_ERASE) {}
