// Phones store most photos as the sensor saw them and record in the JPEG's
// EXIF block how the picture is to be turned for viewing; a thumbnail that
// ignored it would lie on its side.
#ifndef RESTAVIO_IMAGE_ORIENTATION_H
#define RESTAVIO_IMAGE_ORIENTATION_H

#include <cstddef>

#include <wx/image.h>

// The EXIF orientation (1 to 8) of a JPEG file's bytes; 1 (as stored) when
// the file has no EXIF block, no orientation tag or a malformed one.
int JpegOrientation(const unsigned char *data, size_t size);

// The picture turned and mirrored for viewing as `orientation` says; other
// values leave it as it is.
wxImage Oriented(const wxImage &image, int orientation);

#endif
