// Photos: the device's other pictures (synced albums and the like), as thumbnails.
#include "CategoryParts.h"

#include "Exporter.h"
#include "ItemMakers.h"
#include "ItemModel.h"

#include <wx/intl.h>

const Category &PhotosCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindPhotos;
        c.name = wxTRANSLATE("Photos");
        c.fileName = "Photos";
        c.word = "photos";
        c.icon = "image/content/photos.png";
        c.scanOrder = 10;
        c.flags = CategoryPicture | CategoryMedia;
        c.formats = FormatMedia;
        c.makeItem = MakePhoto;
        c.columns = PhotoColumns();
        c.listDate = PhotoListDate;
        return c;
    }();
    return category;
}
