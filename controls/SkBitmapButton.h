// A picture-only button drawn from theme pictures over its parent's background.
#ifndef RESTAVIO_SK_BITMAP_BUTTON_H
#define RESTAVIO_SK_BITMAP_BUTTON_H

#include <wx/bitmap.h>
#include <wx/control.h>

#include "SkButtonState.h"

class SkBitmapButton : public wxControl {
public:
    // Creates the control at once; owners pass the normal picture's size.
    SkBitmapButton(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition,
                   const wxSize &size = wxDefaultSize, const wxValidator &validator = wxDefaultValidator);
    ~SkBitmapButton() override;

    // Pictures from LoadSkinPicture; the button owns them. Null means absent.
    void SetPictures(wxBitmap *normal, wxBitmap *pressed, wxBitmap *current);
    // The slice of the parent's background under the button.
    void SetParentBackground(const wxBitmap &slice);

    bool Enable(bool enable = true) override;
    virtual bool Disable() { return Enable(false); }
    bool SetBackgroundColour(const wxColour &colour) override;

    ButtonState GetState() const { return m_state; }
    // Shows a state without a mouse (the gallery uses it to show every state).
    void ForceState(ButtonState state);

    // Paints the button as OnPaint does, onto any device context.
    void Render(wxDC &dc);

protected:
    virtual void OnEnter(wxMouseEvent &event);
    virtual void OnLeave(wxMouseEvent &event);
    virtual void OnLeftDown(wxMouseEvent &event);
    virtual void OnLeftDClick(wxMouseEvent &event);
    virtual void OnLeftUp(wxMouseEvent &event);
    void OnPaint(wxPaintEvent &event);
    wxSize DoGetBestSize() const override;

private:
    void SetState(ButtonState state, bool erase);

    wxBitmap m_parentSlice;
    bool m_hasParentSlice = false;
    wxBitmap *m_normal = nullptr;
    wxBitmap *m_pressed = nullptr;
    wxBitmap *m_current = nullptr;
    wxBitmap *m_disabled = nullptr;
    ButtonState m_state = ButtonNormal;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_CLASS(SkBitmapButton);
};

#endif
