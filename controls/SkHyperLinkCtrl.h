// A hyperlink drawn straight onto its parent's background picture.
#ifndef RESTAVIO_SK_HYPER_LINK_CTRL_H
#define RESTAVIO_SK_HYPER_LINK_CTRL_H

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

#include "SkOverParent.h"

using SkHyperLinkCtrlBase = SkOverParent<wxGenericHyperlinkCtrl>;

// The link text uses the foreground colour (which the link changes on hover).
class SkHyperLinkCtrl : public SkHyperLinkCtrlBase {
public:
    SkHyperLinkCtrl();

    // The base class's creation, then the link's painting is taken over.
    bool Create(wxWindow *parent, wxWindowID id, const wxString &label, const wxString &url,
                const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                long style = wxHL_DEFAULT_STYLE, const wxString &name = wxASCII_STR(wxHyperlinkCtrlNameStr));

    // Paints the slice and the link text, as the paint handler does.
    void Render(wxDC &dc);

protected:
    void OnPaintLink(wxPaintEvent &event);

private:
    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkHyperLinkCtrl);
};

#endif
