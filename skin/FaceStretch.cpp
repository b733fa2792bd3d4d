// Stretching the theme's pictures and places by their middle.
#include "FaceStretch.h"

#include <algorithm>
#include <cstring>

#include <wx/image.h>

namespace {

// The source line of each target line: the first half as drawn, the middle
// line repeated, the rest moved by the growth.
int SourceLine(int target, int middle, int grow)
{
    if (target < middle)
        return target;
    if (target < middle + grow)
        return middle;
    return target - grow;
}

// One span of `grow` added at `middle`: a place right of it moves, one
// across it widens.
void Spread(int &start, int &length, int middle, int grow)
{
    if (start >= middle)
        start += grow;
    else if (start + length > middle)
        length += grow;
}

}  // namespace

wxBitmap StretchByMiddle(const wxBitmap &picture, const wxSize &size)
{
    if (!picture.IsOk())
        return picture;
    const wxImage source = picture.ConvertToImage();
    const int w = source.GetWidth(), h = source.GetHeight();
    const int growX = std::max(0, size.x - w), growY = std::max(0, size.y - h);
    if (growX == 0 && growY == 0)
        return picture;
    wxImage target(w + growX, h + growY, false);
    const bool alpha = source.HasAlpha();
    if (alpha)
        target.SetAlpha();
    const unsigned char *from = source.GetData();
    unsigned char *to = target.GetData();
    const int width = w + growX;
    for (int y = 0; y < h + growY; ++y) {
        const int sy = SourceLine(y, h / 2, growY);
        // Left half, the middle column repeated, the right half.
        const unsigned char *row = from + size_t(sy) * w * 3;
        unsigned char *out = to + size_t(y) * width * 3;
        std::memcpy(out, row, size_t(w / 2) * 3);
        for (int x = w / 2; x < w / 2 + growX; ++x)
            std::memcpy(out + size_t(x) * 3, row + size_t(w / 2) * 3, 3);
        std::memcpy(out + size_t(w / 2 + growX) * 3, row + size_t(w / 2) * 3, size_t(w - w / 2) * 3);
        if (alpha) {
            const unsigned char *arow = source.GetAlpha() + size_t(sy) * w;
            unsigned char *aout = target.GetAlpha() + size_t(y) * width;
            for (int x = 0; x < width; ++x)
                aout[x] = arow[SourceLine(x, w / 2, growX)];
        }
    }
    return wxBitmap(target);
}

wxRect FaceStretch::Place(const wxRect &r) const
{
    wxRect placed = r;
    Spread(placed.x, placed.width, middle_.x, grow_.x);
    Spread(placed.y, placed.height, middle_.y, grow_.y);
    return placed;
}
