// Toolbar-style button: whole picture on top, label centred below it.
#include "SkBottomWordButton.h"

#include <algorithm>

#include "SkinPicture.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkBottomWordButton, SkWordButton);

void SkBottomWordButton::SetPictures(const wxBitmap &normal, int, int, const wxBitmap &current,
                                     const wxBitmap &pressed)
{
    for (wxBitmap *set : {m_normal, m_current, m_pressed})
        for (int i = 0; i < 4; ++i)
            set[i] = wxBitmap();
    m_normal[0] = NormalizePicture(normal);
    if (current.IsOk())
        m_current[0] = NormalizePicture(current);
    if (pressed.IsOk())
        m_pressed[0] = NormalizePicture(pressed);
}

void SkBottomWordButton::ComputeLabelX()
{
    const int pictureWidth = m_normal[0].IsOk() ? m_normal[0].GetWidth() : 0;
    const int textWidth = LabelTextWidth();
    m_labelX = textWidth > pictureWidth ? 0 : (pictureWidth - textWidth) / 2;
}

void SkBottomWordButton::ComputeLabelY()
{
    m_labelY = (m_normal[0].IsOk() ? m_normal[0].GetHeight() : 0) + m_labelGap;
}

wxBitmap SkBottomWordButton::ComposePicture(const wxBitmap &picture, const wxBitmap &, const wxBitmap &)
{
    if (!picture.IsOk())
        return wxBitmap();
    const int A = picture.GetWidth();
    const int B = std::max(A, LabelTextWidth());
    const int H = m_labelY + LabelTextHeight() + 4;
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
