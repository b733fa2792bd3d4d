// Photo thumbnails without any window: decode a file, scaled into the
// 100 x 100 box. JPEG and HEIC are decoded at reduced size where their
// formats allow it; other formats go through the toolkit's image handlers.
#ifndef RESTAVIO_THUMBNAIL_H
#define RESTAVIO_THUMBNAIL_H

#include "PackedThumbnail.h"
#include "ThumbnailBox.h"

#include <wx/image.h>
#include <wx/string.h>

#include <string>

class wxBitmap;

struct ThumbSize {
    int width;
    int height;
};

struct BackupEntry;

// The size that fills the 100 x 100 box in one direction and keeps the
// picture's proportions (smaller pictures are enlarged). Never below 1 x 1.
ThumbSize FitThumbnail(int width, int height);

// The picture at `path` scaled to FitThumbnail of its size, the video icon
// for a video, or an invalid image when no decoder takes the file. Only a
// plain file of at most 64 MB is read, and a video not at all. Logs
// nothing. Safe on any thread. The path is the file system's bytes.
wxImage MakeThumbnailImage(const std::string &path);
wxImage MakeThumbnailImage(const wxString &path);  // UTF-8 of the text

// The same for a stored file of `entry`, read through OpenStoredSource (so
// an unlocked encrypted backup's pictures are decrypted in memory).
wxImage MakeThumbnailImage(BackupEntry *entry, const wxString &path);
wxImage MakeThumbnailImage(BackupEntry *entry, const std::string &path);

// The picture of a stored file of `entry` at its own size (a very large one
// reduced), turned for viewing as the thumbnails are; for a video its icon,
// with `*video` set. An invalid image when no decoder takes the file.
wxImage MakeFullImage(BackupEntry *entry, const std::string &path, bool *video);

// The same, compressed for keeping (see PackedThumbnail): what the grids
// hold for every photo. Safe on any thread.
PackedThumbnail MakePackedThumbnail(BackupEntry *entry, const std::string &path);

// The theme's placeholder picture as a new bitmap (window thread only); an
// invalid bitmap when the theme lacks it.
wxBitmap *LoadThumbnailPlaceholder();

#endif
