// Picture-only skinned button: normal, current, pressed and disabled pictures.
#include "SkBitmapButton.h"

#include <wx/dcclient.h>

// Draws a button as one whole picture over either a slice of the parent's background or a plain
// colour. The setters only store what to draw; Render puts it together from state_, inherited from
// SkStateButton, and OnPaint merely wraps Render. The background setter called last wins, because
// a colour switches the slice off and a slice switches it on again.
wxIMPLEMENT_CLASS(SkBitmapButton, SkStateButton);

// clang-format off
wxBEGIN_EVENT_TABLE(SkBitmapButton, SkStateButton)
    EVT_PAINT(SkBitmapButton::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

SkBitmapButton::SkBitmapButton(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size,
                               const wxValidator &validator)
{
    // Render paints the background itself, so the style is set before the window exists.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator);
}

SkBitmapButton::~SkBitmapButton()
{
    delete normal_;
    delete pressed_;
    delete current_;
    delete disabled_;
}

void SkBitmapButton::SetPictures(wxBitmap *normal, wxBitmap *pressed, wxBitmap *current)
{
    // Adopt first, then free: the same pointer may be handed in again.
    wxBitmap *old[3] = {normal_, pressed_, current_};
    normal_ = normal;
    pressed_ = pressed;
    current_ = current;
    // A pointer may also change its slot: the old pressed picture handed in as the new normal one
    // matches `normal` and is kept.
    for (wxBitmap *b : old)
        if (b != normal && b != pressed && b != current)
            delete b;
    Refresh(false);
}

void SkBitmapButton::SetParentBackground(const wxBitmap &slice)
{
    parentSlice_ = slice;
    hasParentSlice_ = true;
}

bool SkBitmapButton::SetBackgroundColour(const wxColour &colour)
{
    hasParentSlice_ = false;
    return SkStateButton::SetBackgroundColour(colour);
}

void SkBitmapButton::Render(wxDC &dc)
{
    const wxSize size = GetSize();
    // The flag alone is not enough: a slice can be invalid, and then the colour fills the button.
    if (hasParentSlice_ && parentSlice_.IsOk()) {
        dc.DrawBitmap(parentSlice_, 0, 0, true);
    } else {
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.SetPen(wxPen(GetBackgroundColour(), 1));
        dc.DrawRectangle(0, 0, size.x, size.y);
    }

    const wxBitmap *picture = normal_;
    // Released (3) and left (4) take the default branch and show the normal picture, as does a
    // pressed button without a picture of its own.
    switch (state_) {
    case ButtonPressed:
        if (pressed_)
            picture = pressed_;
        break;
    case ButtonDisabled:
        if (disabled_)
            picture = disabled_;
        break;
    case ButtonCurrent:
        if (!current_) {
            // A missing hover picture is a theme fault; make it visible.
            const wxSize best = GetBestSize();
            dc.SetPen(*wxRED_PEN);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, best.x, best.y);
            return;
        }
        picture = current_;
        break;
    default: break;
    }
    if (picture && picture->IsOk())
        dc.DrawBitmap(*picture, 0, 0, true);
}

void SkBitmapButton::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    Render(dc);
}
