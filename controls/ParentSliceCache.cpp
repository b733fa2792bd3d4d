// Slice cutting shared by the transparent static controls.
#include "ParentSliceCache.h"

#include <algorithm>

const wxBitmap &ParentSliceCache::SliceFor(const wxBitmap *picture, const wxRect &rect)
{
    if (rect == m_rect && picture == m_source)
        return m_slice;
    m_rect = rect;
    m_source = picture;
    m_slice = wxBitmap();
    ++m_cuts;
    if (!picture || !picture->IsOk())
        return m_slice;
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
        m_slice = picture->GetSubBitmap(clip);
    return m_slice;
}
