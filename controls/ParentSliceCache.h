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

    const wxRect &CachedRect() const { return m_rect; }
    int CutCount() const { return m_cuts; }  // how often a slice was cut

private:
    wxRect m_rect{0, 0, 0, 0};
    wxBitmap m_slice;
    const wxBitmap *m_source = nullptr;
    int m_cuts = 0;
};

#endif
