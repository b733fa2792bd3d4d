// The box every thumbnail fits in, and the icon a video shows in it: shared
// by the decoding of thumbnails and their compressed keeping.
#ifndef RESTAVIO_THUMBNAIL_BOX_H
#define RESTAVIO_THUMBNAIL_BOX_H

#include <wx/image.h>

constexpr int kThumbnailBox = 100;

// What a video shows in place of a picture.
wxImage VideoThumbnailImage();

#endif
