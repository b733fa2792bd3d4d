// Photos: the device's other pictures (synced albums and the like), as thumbnails.
#include "CategoryParts.h"

#include <wx/intl.h>

const Category &PhotosCategory()
{
    static const Category category = [] {
        Category c = PictureCategory(KindPhotos);
        c.name = wxTRANSLATE("Photos");
        c.fileName = "Photos";
        c.word = "photos";
        c.icon = "image/content/photos.png";
        c.scanOrder = 10;
        return c;
    }();
    return category;
}
