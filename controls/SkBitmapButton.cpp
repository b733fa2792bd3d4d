// Picture-only skinned button: normal, current, pressed and disabled pictures.
#include "SkBitmapButton.h"

#include <wx/dcclient.h>

wxIMPLEMENT_CLASS(SkBitmapButton, wxControl);

wxBEGIN_EVENT_TABLE(SkBitmapButton, wxControl)
    EVT_PAINT(SkBitmapButton::OnPaint)
    EVT_ENTER_WINDOW(SkBitmapButton::OnEnter)
    EVT_LEAVE_WINDOW(SkBitmapButton::OnLeave)
    EVT_LEFT_DOWN(SkBitmapButton::OnLeftDown)
    EVT_LEFT_DCLICK(SkBitmapButton::OnLeftDClick)
    EVT_LEFT_UP(SkBitmapButton::OnLeftUp)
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

void SkBitmapButton::SetState(ButtonState state, bool erase)
{
    m_state = state;
    Refresh(erase);
    Update();
}

void SkBitmapButton::ForceState(ButtonState state)
{
    SetState(state, false);
}

bool SkBitmapButton::Enable(bool enable)
{
    SetState(enable ? ButtonNormal : ButtonDisabled, false);
    return wxControl::Enable(enable);
}

bool SkBitmapButton::SetBackgroundColour(const wxColour &colour)
{
    m_hasParentSlice = false;
    return wxControl::SetBackgroundColour(colour);
}

wxSize SkBitmapButton::DoGetBestSize() const
{
    return GetSize();
}

void SkBitmapButton::OnEnter(wxMouseEvent &)
{
    SetState(ButtonCurrent, true);
}

void SkBitmapButton::OnLeave(wxMouseEvent &)
{
    if (!IsEnabled())
        return;
    SetState(ButtonLeft, true);
}

void SkBitmapButton::OnLeftDown(wxMouseEvent &)
{
    SetState(ButtonPressed, true);
}

void SkBitmapButton::OnLeftDClick(wxMouseEvent &)
{
    // A double click arms the button like a press, so its release clicks again.
    SetState(ButtonPressed, false);
}

void SkBitmapButton::OnLeftUp(wxMouseEvent &)
{
    if (m_state != ButtonPressed)
        return;
    SetState(ButtonReleased, true);
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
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
