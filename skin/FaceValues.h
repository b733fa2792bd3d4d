// Small readers of face entries for the windows drawn from the theme.
#ifndef FACE_VALUES_H
#define FACE_VALUES_H

#include <wx/colour.h>
#include <wx/font.h>

#include "FaceDescription.h"

// FindFaceRect never returns null: a path the theme lacks reads as zeros.
inline FaceRect FaceAt(const char *path)
{
    return *FindFaceRect(path);
}

inline wxColour FaceColourAt(const char *path)
{
    return FaceColour(*FindFaceRect(path));
}

// A font entry keeps its point size in the fourth value.
inline int FaceFontSize(const char *path, int fallback = 9)
{
    const int size = FindFaceRect(path)->height;
    return size > 0 ? size : fallback;
}

// The theme's label font. "Arial" resolves through fontconfig to a
// metric-compatible sans font; glyphs it lacks (CJK) fall back per character.
inline wxFont ArialFont(int pointSize)
{
    return wxFont(pointSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial",
                  wxFONTENCODING_ISO8859_1);
}

#endif
