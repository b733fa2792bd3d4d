// A picture-only button drawn from theme pictures over its parent's background.
#ifndef RESTAVIO_SK_BITMAP_BUTTON_H
#define RESTAVIO_SK_BITMAP_BUTTON_H

#include <wx/bitmap.h>
#include "SkStateButton.h"

class SkBitmapButton : public SkStateButton {
public:
    // Creates the control at once; owners pass the normal picture's size.
    SkBitmapButton(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition,
                   const wxSize &size = wxDefaultSize, const wxValidator &validator = wxDefaultValidator);
    ~SkBitmapButton() override;

    // Pictures from LoadSkinPicture; the button owns them. Null means absent.
    void SetPictures(wxBitmap *normal, wxBitmap *pressed, wxBitmap *current);
    // The slice of the parent's background under the button.
    void SetParentBackground(const wxBitmap &slice);

    bool SetBackgroundColour(const wxColour &colour) override;

    // Paints the button as OnPaint does, onto any device context.
    void Render(wxDC &dc);

protected:
    void OnPaint(wxPaintEvent &event);

private:
    wxBitmap parentSlice_;
    bool hasParentSlice_ = false;
    wxBitmap *normal_ = nullptr;
    wxBitmap *pressed_ = nullptr;
    wxBitmap *current_ = nullptr;
    wxBitmap *disabled_ = nullptr;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_CLASS(SkBitmapButton);
};

#endif
