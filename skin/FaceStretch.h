// Growing the theme with the window. The theme is drawn for one size; a
// larger window repeats the middle column and the middle row of each
// background picture, so bands and cards stretch while their ends and
// corners stay as drawn. Places follow the same rule: what lies left of
// (above) the middle stays, what lies right of (below) it moves with the
// growth, and what spans the middle grows.
#ifndef RESTAVIO_FACE_STRETCH_H
#define RESTAVIO_FACE_STRETCH_H

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include "FaceDescription.h"

// `picture` at `size` (at least its own), its middle column and row repeated.
wxBitmap StretchByMiddle(const wxBitmap &picture, const wxSize &size);

class FaceStretch {
public:
    FaceStretch() = default;
    // The theme's places grown by `grow` where `middle` is the middle of
    // the background, in the coordinates the places are given in.
    FaceStretch(const wxPoint &middle, const wxSize &grow) : middle_(middle), grow_(grow) {}

    // The same growth for a child window that the theme puts at `origin`.
    FaceStretch Within(const wxPoint &origin) const { return FaceStretch(middle_ - origin, grow_); }

    wxRect Place(const FaceRect &r) const { return Place(wxRect(r.x, r.y, r.width, r.height)); }
    wxRect Place(const wxRect &r) const;
    wxPoint Place(const wxPoint &p) const { return Place(wxRect(p, wxSize(0, 0))).GetPosition(); }
    const wxSize &Grow() const { return grow_; }

private:
    wxPoint middle_;
    wxSize grow_;
};

#endif
