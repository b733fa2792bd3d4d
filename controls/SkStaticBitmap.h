// A static picture that lets its parent's background show around it.
#ifndef RESTAVIO_SK_STATIC_BITMAP_H
#define RESTAVIO_SK_STATIC_BITMAP_H

#include <wx/brush.h>
#include <wx/statbmp.h>

#include "ParentSliceCache.h"

class SkStaticBitmapBase : public wxStaticBitmap {
public:
    ~SkStaticBitmapBase() override = default;
    bool HasTransparentBackground() override { return true; }
};

class SkStaticBitmap : public SkStaticBitmapBase {
public:
    SkStaticBitmap();
    ~SkStaticBitmap() override;

    // The parent's full background; not owned, must outlive the control.
    void SetParentBackground(const wxBitmap *picture) { m_parentPicture = picture; }
    // The part of the parent's background under the control (cached).
    const wxBitmap &GetParentSlice() { return m_slice.SliceFor(m_parentPicture, GetRect()); }
    const ParentSliceCache &SliceCache() const { return m_slice; }

protected:
    void OnEraseBackground(wxEraseEvent &event);

private:
    const wxBitmap *m_parentPicture = nullptr;
    wxBrush *m_hollowBrush = nullptr;
    ParentSliceCache m_slice;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkStaticBitmap);
};

#endif
