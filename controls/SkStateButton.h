// The mouse-driven state machine both skinned buttons share.
#ifndef RESTAVIO_SK_STATE_BUTTON_H
#define RESTAVIO_SK_STATE_BUTTON_H

#include <wx/control.h>

#include "SkButtonState.h"

class SkStateButton : public wxControl {
public:
    bool Enable(bool enable = true) override;
    virtual bool Disable() { return Enable(false); }

    ButtonState GetState() const { return state_; }
    // Shows a state without a mouse (the gallery uses it to show every state).
    void ForceState(ButtonState state);

protected:
    SkStateButton() = default;

    virtual void OnEnter(wxMouseEvent &event);
    virtual void OnLeave(wxMouseEvent &event);
    virtual void OnLeftDown(wxMouseEvent &event);
    virtual void OnLeftDClick(wxMouseEvent &event);
    virtual void OnLeftUp(wxMouseEvent &event);
    // The owner sizes the button; its best size is whatever it has now.
    wxSize DoGetBestSize() const override;

    void SetState(ButtonState state, bool erase);

    ButtonState state_ = ButtonNormal;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_ABSTRACT_CLASS(SkStateButton);
};

#endif
