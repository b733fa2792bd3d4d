// SkStaticText: native control over the parent's picture. On GTK the native widget
// has no window of its own and draws straight over the parent's painting, so
// the parent's picture already shows around it; the erase handler serves
// toolkits that erase the control's own background.
#include "SkStaticText.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkStaticText, SkStaticTextBase);

// clang-format off
wxBEGIN_EVENT_TABLE(SkStaticText, SkStaticTextBase)
    EVT_ERASE_BACKGROUND(SkStaticText::OnEraseBackground)
wxEND_EVENT_TABLE()
// clang-format on

SkStaticText::SkStaticText() : SkStaticTextBase(wxBG_STYLE_ERASE)
{
    SetForegroundColour(*wxWHITE);
}
