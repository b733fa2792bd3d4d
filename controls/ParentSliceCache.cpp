// Slice cutting shared by the transparent static controls.
#include "ParentSliceCache.h"

#include <algorithm>

const wxBitmap &ParentSliceCache::SliceFor(const wxBitmap *picture, const wxRect &rect)
{
    if (rect == rect_ && picture == source_)
        return slice_;
    rect_ = rect;
    source_ = picture;
    slice_ = wxBitmap();
    ++cuts_;
    if (!picture || !picture->IsOk())
        return slice_;
    wxRect clip = rect;
    if (picture->GetHeight() < clip.y + clip.height)
        clip.height = picture->GetHeight() - clip.y;
    if (picture->GetWidth() < clip.x + clip.width)
        clip.width = picture->GetWidth() - clip.x;
    // A child placed left of or above the picture gets only the overlapping part.
    if (clip.x < 0) {
        clip.width += clip.x;
        clip.x = 0;
    }
    if (clip.y < 0) {
        clip.height += clip.y;
        clip.y = 0;
    }
    if (clip.width > 0 && clip.height > 0)
        slice_ = picture->GetSubBitmap(clip);
    return slice_;
}
