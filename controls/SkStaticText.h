// A static text that lets its parent's background show around the letters.
#ifndef RESTAVIO_SK_STATIC_TEXT_H
#define RESTAVIO_SK_STATIC_TEXT_H

#include <wx/brush.h>
#include <wx/stattext.h>

#include "ParentSliceCache.h"

class SkStaticTextBase : public wxStaticText {
public:
    ~SkStaticTextBase() override = default;
    bool HasTransparentBackground() override { return true; }
};

// The text colour is the foreground colour, white until the owner sets one.
class SkStaticText : public SkStaticTextBase {
public:
    SkStaticText();
    ~SkStaticText() override;

    void SetParentBackground(const wxBitmap *picture) { m_parentPicture = picture; }
    const wxBitmap &GetParentSlice() { return m_slice.SliceFor(m_parentPicture, GetRect()); }
    const ParentSliceCache &SliceCache() const { return m_slice; }

protected:
    void OnEraseBackground(wxEraseEvent &event);

private:
    const wxBitmap *m_parentPicture = nullptr;
    wxBrush *m_hollowBrush = nullptr;
    ParentSliceCache m_slice;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkStaticText);
};

#endif
