// Toolbar-style button: whole picture on top, label centred below it.
#include "SkBottomWordButton.h"

#include <algorithm>

#include "SkinPicture.h"

// Lays out and builds button pictures with room for the label below an uncut picture, by
// overriding the layout steps of SkWordButton. ComposePicture reads the labelY_ that ComputeLabelY
// sets, so the position has to be computed first, and again after a new label gap or normal
// picture.
wxIMPLEMENT_DYNAMIC_CLASS(SkBottomWordButton, SkWordButton);

void SkBottomWordButton::SetPictures(const wxBitmap &normal, int, int, const wxBitmap &current, const wxBitmap &pressed)
{
    // Emptying every slot keeps a picture of an earlier set from surviving where the new one is
    // invalid; only slot 0 is filled again.
    for (wxBitmap *set : {normal_, current_, pressed_})
        for (int i = 0; i < 4; ++i)
            set[i] = wxBitmap();
    normal_[0] = NormalizePicture(normal);
    if (current.IsOk())
        current_[0] = NormalizePicture(current);
    if (pressed.IsOk())
        pressed_[0] = NormalizePicture(pressed);
}

void SkBottomWordButton::ComputeLabelX()
{
    const int pictureWidth = normal_[0].IsOk() ? normal_[0].GetWidth() : 0;
    const int textWidth = LabelTextWidth();
    // A picture 48 wide with a text of 30 puts the label at 9. A text of 60 starts at 0, and
    // ComposePicture shifts the picture by (60 - 48) / 2 = 6 instead.
    labelX_ = textWidth > pictureWidth ? 0 : (pictureWidth - textWidth) / 2;
}

void SkBottomWordButton::ComputeLabelY()
{
    labelY_ = (normal_[0].IsOk() ? normal_[0].GetHeight() : 0) + labelGap_;
}

wxBitmap SkBottomWordButton::ComposePicture(const wxBitmap &picture, const wxBitmap &, const wxBitmap &)
{
    if (!picture.IsOk())
        return wxBitmap();
    const int A = picture.GetWidth();
    const int B = std::max(A, LabelTextWidth());
    const int H = labelY_ + LabelTextHeight() + 4;
    // labelY_ comes from the normal picture, so a taller picture passed here needs its own height,
    // or its lower rows would fall outside the canvas.
    wxImage canvas(B, std::max(H, picture.GetHeight()), true);
    canvas.SetAlpha();
    std::fill_n(canvas.GetAlpha(), size_t(canvas.GetWidth()) * canvas.GetHeight(), 0);
    const wxImage image = picture.ConvertToImage();
    const int ox = (B - A) / 2;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < A; ++x) {
            canvas.SetRGB(ox + x, y, image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            canvas.SetAlpha(ox + x, y, image.HasAlpha() ? image.GetAlpha(x, y) : 255);
        }
    return wxBitmap(canvas);
}
