// Normal, current, pressed, released, left and disabled, driven by the mouse.
#include "SkStateButton.h"

wxIMPLEMENT_ABSTRACT_CLASS(SkStateButton, wxControl);

// clang-format off
wxBEGIN_EVENT_TABLE(SkStateButton, wxControl)
    EVT_ENTER_WINDOW(SkStateButton::OnEnter)
    EVT_LEAVE_WINDOW(SkStateButton::OnLeave)
    EVT_LEFT_DOWN(SkStateButton::OnLeftDown)
    EVT_LEFT_DCLICK(SkStateButton::OnLeftDClick)
    EVT_LEFT_UP(SkStateButton::OnLeftUp)
wxEND_EVENT_TABLE()
// clang-format on

void SkStateButton::SetState(ButtonState state, bool erase)
{
    state_ = state;
    Refresh(erase);
    Update();
}

void SkStateButton::ForceState(ButtonState state)
{
    SetState(state, false);
}

bool SkStateButton::Enable(bool enable)
{
    SetState(enable ? ButtonNormal : ButtonDisabled, false);
    return wxControl::Enable(enable);
}

wxSize SkStateButton::DoGetBestSize() const
{
    return GetSize();
}

void SkStateButton::OnEnter(wxMouseEvent &)
{
    SetState(ButtonCurrent, true);
}

void SkStateButton::OnLeave(wxMouseEvent &)
{
    if (!IsEnabled())
        return;
    SetState(ButtonLeft, true);
}

void SkStateButton::OnLeftDown(wxMouseEvent &)
{
    SetState(ButtonPressed, true);
}

void SkStateButton::OnLeftDClick(wxMouseEvent &)
{
    // A double click arms the button like a press, so its release clicks again.
    SetState(ButtonPressed, false);
}

void SkStateButton::OnLeftUp(wxMouseEvent &)
{
    if (state_ != ButtonPressed)
        return;
    SetState(ButtonReleased, true);
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}
