// The face description: element paths of "Themes/face.xml" mapped to four integers.
#ifndef RESTAVIO_SKIN_FACE_DESCRIPTION_H
#define RESTAVIO_SKIN_FACE_DESCRIPTION_H

#include <cstdint>
#include <map>
#include <memory>

#include <wx/colour.h>
#include <wx/string.h>

// x, y, width, height. Colours keep red, green, blue in x, y, width; font
// sizes and other single values sit in height; "offsety" uses y.
struct FaceRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Paths compare ordinally (case-sensitive), as wxString::Cmp does.
struct FacePathLess {
    bool operator()(const wxString &a, const wxString &b) const { return a.Cmp(b) < 0; }
};
using FaceStore = std::map<wxString, std::unique_ptr<FaceRect>, FacePathLess>;

// Reads face.xml into the process-wide store. 0 when the file was read (also
// when its XML is malformed: one line goes to the standard error stream and
// the records read so far stay), -1 when the file cannot be opened.
int LoadFaceDescription(const wxString &path);

// The record stored for exactly this path. A path the theme lacks is reported
// once ("face.xml has no entry for ...") and gives a record of zeros, so a
// broken theme is diagnosed instead of silently drawn at (0, 0). Never null.
FaceRect *FindFaceRect(const wxString &path);

// True when the file gave this path a record (no report for missing paths).
bool HasFaceRect(const wxString &path);

// Every stored record, in path order.
const FaceStore &GetFaceStore();

// Empties the store (and forgets which missing paths were reported).
void ClearFaceDescription();

// A colour record read as red = x, green = y, blue = width (low 8 bits each), alpha 255.
wxColour FaceColour(const FaceRect &rect);

#endif
