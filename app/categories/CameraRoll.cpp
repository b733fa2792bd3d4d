// The camera roll: the photos and videos taken on the device, as thumbnails.
#include "CategoryParts.h"

#include "Exporter.h"
#include "ItemMakers.h"
#include "ItemModel.h"

#include <wx/intl.h>

const Category &CameraRollCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindCameraRoll;
        c.name = wxTRANSLATE("Camera Roll");
        c.fileName = "Camera Roll";
        c.word = "cameraroll";
        c.icon = "image/content/camera-roll.png";
        c.scanOrder = 9;
        c.flags = CategoryPicture | CategoryMedia;
        c.formats = FormatMedia;
        c.makeItem = MakePhoto;
        c.columns = PhotoColumns();
        c.listDate = PhotoListDate;
        return c;
    }();
    return category;
}
