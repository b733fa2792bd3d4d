// Pictures of the theme archive: loading by entry name, cropping and mask handling.
#ifndef RESTAVIO_SKIN_PICTURE_H
#define RESTAVIO_SKIN_PICTURE_H

#include <functional>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// The installation folder that holds "Themes/default.zip" and "Themes/face.xml".
// The program sets it at start-up; tests and the gallery point it at a staged
// theme. Until it is set, the parent of the executable's folder is used.
void SetSkinFolder(const wxString &installFolder);
wxString GetSkinFolder();

// Theme problems (a missing picture, a face rectangle that leaves its picture,
// a face path the theme lacks) go through one reporter. The default shows a
// modal message box with the standard caption; tests install a collector.
using SkinReporter = std::function<void(const wxString &message)>;
void SetSkinReporter(SkinReporter reporter);  // an empty function restores the default
void ReportSkinProblem(const wxString &message);

// Registers the archive file-system handler and the image handlers once.
// The program's start-up may do the same itself; registering twice is harmless.
void EnsureSkinHandlers();

// A new picture decoded from the archive entry `name` (for example
// "image/base/bg.png"); the caller owns it. A missing or undecodable entry is
// reported with "picture can not load: " + name and gives an invalid picture.
wxBitmap *LoadSkinPicture(const wxString &name);
wxBitmap LoadSkinBitmap(const wxString &name);
// Same for a picture the caller can do without: a missing or undecodable
// entry gives an invalid picture and no report.
wxBitmap LoadOptionalSkinBitmap(const wxString &name);

// A new width x height picture cut from `source` at (x, y); the caller owns it.
// A rectangle passing the right or bottom edge is reported and still cut; the
// parts outside the source are transparent. Transparency of the source is kept.
wxBitmap *CropPicture(const wxBitmap &source, int x, int y, int width, int height);
wxBitmap CropStrip(const wxBitmap &source, int x, int width, int height);

// Turns the image's mask colour into an alpha channel: pixels of exactly that
// colour become fully transparent, every other pixel fully opaque.
void MaskToAlpha(wxImage &image);

// The picture with its mask colour turned into alpha; pictures that already
// have alpha, or have no mask, come back unchanged.
wxBitmap NormalizePicture(const wxBitmap &picture);

#endif
