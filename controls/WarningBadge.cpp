// The warning badge, drawn pixel by pixel with 4 x 4 samples per pixel so
// that it stays crisp at the 16-pixel size of the tree's icons.
#include "WarningBadge.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // colour premultiplied by alpha
};

const int kSamples = 4;

// What one point of a badge of `edge` pixels shows; (x, y) in pixels from
// the badge's top left corner.
Rgba BadgePoint(double x, double y, double edge)
{
    const double c = edge / 2.0;
    const double dx = x - c, dy = y - c;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double ring = std::max(1.0, edge / 12.0);
    Rgba out;
    if (d > c)
        return out;
    const wxColour amber = WarningColour();
    double r = 255, g = 255, b = 255;  // the white ring and the mark
    if (d <= c - ring) {
        const double stem = std::max(1.3, edge * 0.14);
        const bool inStem = std::fabs(dx) <= stem / 2 && y >= edge * 0.2 && y <= edge * 0.6;
        const double dotY = edge * 0.76;
        const bool inDot = std::hypot(dx, y - dotY) <= stem * 0.62;
        if (!inStem && !inDot) {
            r = amber.Red();
            g = amber.Green();
            b = amber.Blue();
        }
    }
    out.r = r;
    out.g = g;
    out.b = b;
    out.a = 1;
    return out;
}

// Blends a badge of `edge` pixels over `image` with its top left at (left, top).
void PaintBadge(wxImage &image, int left, int top, int edge)
{
    if (!image.HasAlpha()) {
        image.InitAlpha();
    }
    unsigned char *rgb = image.GetData();
    unsigned char *alpha = image.GetAlpha();
    const int width = image.GetWidth(), height = image.GetHeight();
    for (int py = 0; py < edge; ++py) {
        for (int px = 0; px < edge; ++px) {
            const int ix = left + px, iy = top + py;
            if (ix < 0 || iy < 0 || ix >= width || iy >= height)
                continue;
            Rgba sum;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s = BadgePoint(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples, edge);
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            }
            const double n = kSamples * kSamples;
            const double a = sum.a / n;
            if (a <= 0)
                continue;
            const size_t at = size_t(iy) * size_t(width) + size_t(ix);
            const double under = alpha[at] / 255.0;
            const double outA = a + under * (1 - a);
            for (int ch = 0; ch < 3; ++ch) {
                const double top = (ch == 0 ? sum.r : ch == 1 ? sum.g : sum.b) / n;  // premultiplied
                const double below = rgb[3 * at + ch] * under;
                rgb[3 * at + ch] = static_cast<unsigned char>(std::lround((top + below * (1 - a)) / outA));
            }
            alpha[at] = static_cast<unsigned char>(std::lround(outA * 255));
        }
    }
}

}  // namespace

wxColour WarningColour()
{
    return wxColour(0xD9, 0x77, 0x06);
}

wxImage WarningBadgeImage(int size)
{
    wxImage image(size, size, true);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(size) * size, 0);
    PaintBadge(image, 0, 0, size);
    return image;
}

wxImage WithWarningBadge(const wxImage &icon)
{
    wxImage image = icon.Copy();
    const int edge = std::max(6, (std::min(image.GetWidth(), image.GetHeight()) * 5 + 4) / 8);
    PaintBadge(image, image.GetWidth() - edge, image.GetHeight() - edge, edge);
    return image;
}

wxImage FadedIcon(const wxImage &icon)
{
    wxImage image = icon.ConvertToGreyscale();
    if (!image.HasAlpha())
        image.InitAlpha();
    unsigned char *alpha = image.GetAlpha();
    const size_t n = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < n; ++i)
        alpha[i] = static_cast<unsigned char>(alpha[i] * 45 / 100);
    return image;
}
