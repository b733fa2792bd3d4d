// The video icon, drawn rather than stored.
#include "ThumbnailBox.h"

wxImage VideoThumbnailImage()
{
    // A dark frame with a light "play" triangle, in the box's 4:3 shape.
    const int w = kThumbnailBox, h = kThumbnailBox * 3 / 4;
    wxImage image(w, h, false);
    unsigned char *p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            const int dx = x - w * 2 / 5, dy = y < h / 2 ? h / 2 - y : y - h / 2;
            const bool play = dx >= 0 && dx <= w / 4 && dy * (w / 4) <= (w / 4 - dx) * (h / 4);
            p[0] = p[1] = p[2] = play ? 235 : 58;
        }
    return image;
}
