// The part of a parent's background picture under a child window, re-cut only when the child moves.
#ifndef RESTAVIO_PARENT_SLICE_CACHE_H
#define RESTAVIO_PARENT_SLICE_CACHE_H

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class ParentSliceCache {
public:
    // The slice of `picture` under `rect` (the child's rectangle in the
    // parent's client area), clipped to the picture's right and bottom
    // edges. Invalid when nothing of the picture lies under the child.
    const wxBitmap &SliceFor(const wxBitmap *picture, const wxRect &rect);

    const wxRect &CachedRect() const { return rect_; }
    int CutCount() const { return cuts_; }  // how often a slice was cut

private:
    wxRect rect_{0, 0, 0, 0};
    wxBitmap slice_;
    const wxBitmap *source_ = nullptr;
    int cuts_ = 0;
};

#endif
