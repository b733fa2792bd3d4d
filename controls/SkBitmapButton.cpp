// Picture-only skinned button: normal, current, pressed and disabled pictures.
#include "SkBitmapButton.h"

#include <wx/dcclient.h>

wxIMPLEMENT_CLASS(SkBitmapButton, SkStateButton);

wxBEGIN_EVENT_TABLE(SkBitmapButton, SkStateButton)
    EVT_PAINT(SkBitmapButton::OnPaint)
wxEND_EVENT_TABLE()

SkBitmapButton::SkBitmapButton(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size,
                               const wxValidator &validator)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator);
}

SkBitmapButton::~SkBitmapButton()
{
    delete m_normal;
    delete m_pressed;
    delete m_current;
    delete m_disabled;
}

void SkBitmapButton::SetPictures(wxBitmap *normal, wxBitmap *pressed, wxBitmap *current)
{
    // Adopt first, then free: the same pointer may be handed in again.
    wxBitmap *old[3] = {m_normal, m_pressed, m_current};
    m_normal = normal;
    m_pressed = pressed;
    m_current = current;
    for (wxBitmap *b : old)
        if (b != normal && b != pressed && b != current)
            delete b;
    Refresh(false);
}

void SkBitmapButton::SetParentBackground(const wxBitmap &slice)
{
    m_parentSlice = slice;
    m_hasParentSlice = true;
}

bool SkBitmapButton::SetBackgroundColour(const wxColour &colour)
{
    m_hasParentSlice = false;
    return SkStateButton::SetBackgroundColour(colour);
}

void SkBitmapButton::Render(wxDC &dc)
{
    const wxSize size = GetSize();
    if (m_hasParentSlice && m_parentSlice.IsOk()) {
        dc.DrawBitmap(m_parentSlice, 0, 0, true);
    } else {
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.SetPen(wxPen(GetBackgroundColour(), 1));
        dc.DrawRectangle(0, 0, size.x, size.y);
    }

    const wxBitmap *picture = m_normal;
    switch (m_state) {
    case ButtonPressed:
        if (m_pressed)
            picture = m_pressed;
        break;
    case ButtonDisabled:
        if (m_disabled)
            picture = m_disabled;
        break;
    case ButtonCurrent:
        if (!m_current) {
            // A missing hover picture is a theme fault; make it visible.
            const wxSize best = GetBestSize();
            dc.SetPen(*wxRED_PEN);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, best.x, best.y);
            return;
        }
        picture = m_current;
        break;
    default:
        break;
    }
    if (picture && picture->IsOk())
        dc.DrawBitmap(*picture, 0, 0, true);
}

void SkBitmapButton::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    Render(dc);
}
