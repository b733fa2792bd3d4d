/*
 * Dresses an already created word button with the theme's pictures, cut widths, label colour and
 * offset; the slices are only stored here, and show once SetLabel has composed them and sized the
 * button.
 */
#include "BigButton.h"

#include "FaceValues.h"
#include "SkWordButton.h"
#include "SkinPicture.h"

void DressBigButton(SkWordButton &button, const wxBitmap &parentBackground)
{
    const FaceRect crop = FaceAt("/face/base-button/big-button-crop");
    button.SetPictures(LoadSkinBitmap("image/base/big-normal.png"), crop.x, crop.width,
                       LoadSkinBitmap("image/base/big-current.png"), LoadSkinBitmap("image/base/big-pressed.png"));
    button.SetParentBackground(parentBackground);
    button.SetForegroundColour(FaceColourAt("/face/base-button/big-button-crop/colour"));
    button.SetLabelOffsetY(FaceAt("/face/base-button/big-button-crop/offsety").y);
}
