/*
 * Builds a caption button from theme pictures: the normal picture gives the size, the size gives
 * the left edge, and the two together pick the slice of background handed to the button.
 */
#include "CaptionButton.h"

#include <memory>

#include "SkBitmapButton.h"
#include "SkinPicture.h"

SkBitmapButton *MakeCaptionButton(wxWindow *parent, const wxBitmap *background, int id, const char *normal,
                                  const char *hover, const char *pressed, int rightEdge, int top)
{
    wxBitmap *normalPicture = LoadSkinPicture(normal);
    const wxSize size = normalPicture->IsOk() ? normalPicture->GetSize() : wxSize(0, 0);
    const wxPoint at(rightEdge - size.GetWidth(), top);
    auto *button = new SkBitmapButton(parent, id, at, size);
    // SetPictures takes pressed before hover, the reverse of this function's own parameters.
    button->SetPictures(normalPicture, LoadSkinPicture(pressed), LoadSkinPicture(hover));
    if (background && background->IsOk()) {
        std::unique_ptr<wxBitmap> slice(CropPicture(*background, at.x, at.y, size.GetWidth(), size.GetHeight()));
        button->SetParentBackground(*slice);
    }
    return button;
}
