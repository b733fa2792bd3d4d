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
    void SetParentBackground(const wxBitmap *picture) { parentPicture_ = picture; }
    // The part of the parent's background under the control (cached).
    const wxBitmap &GetParentSlice() { return slice_.SliceFor(parentPicture_, this->GetRect()); }
    const ParentSliceCache &SliceCache() const { return slice_; }

protected:
    explicit SkOverParent(wxBackgroundStyle style) { this->SetBackgroundStyle(style); }

    void OnEraseBackground(wxEraseEvent &event)
    {
        const wxBitmap &slice = GetParentSlice();
        if (slice.IsOk() && event.GetDC())
            event.GetDC()->DrawBitmap(slice, 0, 0, false);
    }

private:
    const wxBitmap *parentPicture_ = nullptr;
    wxBrush hollowBrush_{wxNullColour, wxBRUSHSTYLE_TRANSPARENT};
    ParentSliceCache slice_;
};

#endif
