// The camera roll: the photos and videos taken on the device, as thumbnails.
#include "CategoryParts.h"

#include <wx/intl.h>

const Category &CameraRollCategory()
{
    static const Category category = [] {
        Category c = PictureCategory(KindCameraRoll);
        c.name = wxTRANSLATE("Camera Roll");
        c.fileName = "Camera Roll";
        c.word = "cameraroll";
        c.icon = "image/content/camera-roll.png";
        c.scanOrder = 9;
        return c;
    }();
    return category;
}
