// A hyperlink drawn straight onto its parent's background picture.
#ifndef RESTAVIO_SK_HYPER_LINK_CTRL_H
#define RESTAVIO_SK_HYPER_LINK_CTRL_H

#include <wx/brush.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

#include "ParentSliceCache.h"

class SkHyperLinkCtrlBase : public wxGenericHyperlinkCtrl {
public:
    ~SkHyperLinkCtrlBase() override = default;
    bool HasTransparentBackground() override { return true; }
};

// The link text uses the foreground colour (which the link changes on hover).
class SkHyperLinkCtrl : public SkHyperLinkCtrlBase {
public:
    SkHyperLinkCtrl();
    ~SkHyperLinkCtrl() override;

    // The base class's creation, then the link's painting is taken over.
    bool Create(wxWindow *parent, wxWindowID id, const wxString &label, const wxString &url,
                const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                long style = wxHL_DEFAULT_STYLE, const wxString &name = wxASCII_STR(wxHyperlinkCtrlNameStr));

    void SetParentBackground(const wxBitmap *picture) { m_parentPicture = picture; }
    const wxBitmap &GetParentSlice() { return m_slice.SliceFor(m_parentPicture, GetRect()); }
    const ParentSliceCache &SliceCache() const { return m_slice; }

    // Paints the slice and the link text, as the paint handler does.
    void Render(wxDC &dc);

protected:
    void OnEraseBackground(wxEraseEvent &event);
    void OnPaintLink(wxPaintEvent &event);

private:
    const wxBitmap *m_parentPicture = nullptr;
    wxBrush *m_hollowBrush = nullptr;
    ParentSliceCache m_slice;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkHyperLinkCtrl);
};

#endif
