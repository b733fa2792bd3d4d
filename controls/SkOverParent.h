// A native control drawn over its parent's background picture: it remembers
// the picture and cuts (and caches) the slice under itself for erasing.
#ifndef RESTAVIO_SK_OVER_PARENT_H
#define RESTAVIO_SK_OVER_PARENT_H

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/event.h>

#include "ParentSliceCache.h"

template <class Native>
class SkOverParent : public Native {
public:
    bool HasTransparentBackground() override { return true; }

    // The parent's full background; not owned, must outlive the control.
    void SetParentBackground(const wxBitmap *picture) { m_parentPicture = picture; }
    // The part of the parent's background under the control (cached).
    const wxBitmap &GetParentSlice() { return m_slice.SliceFor(m_parentPicture, this->GetRect()); }
    const ParentSliceCache &SliceCache() const { return m_slice; }

protected:
    explicit SkOverParent(wxBackgroundStyle style) { this->SetBackgroundStyle(style); }

    void OnEraseBackground(wxEraseEvent &event)
    {
        const wxBitmap &slice = GetParentSlice();
        if (slice.IsOk() && event.GetDC())
            event.GetDC()->DrawBitmap(slice, 0, 0, false);
    }

private:
    const wxBitmap *m_parentPicture = nullptr;
    wxBrush m_hollowBrush{wxNullColour, wxBRUSHSTYLE_TRANSPARENT};
    ParentSliceCache m_slice;
};

#endif
