// Hyperlink over the parent's picture: it paints the slice under itself and
// then its text, so the picture shows around the letters on every toolkit.
#include "SkHyperLinkCtrl.h"

#include <wx/dcbuffer.h>

wxIMPLEMENT_DYNAMIC_CLASS(SkHyperLinkCtrl, SkHyperLinkCtrlBase);

// clang-format off
wxBEGIN_EVENT_TABLE(SkHyperLinkCtrl, SkHyperLinkCtrlBase)
    EVT_ERASE_BACKGROUND(SkHyperLinkCtrl::OnEraseBackground)
wxEND_EVENT_TABLE()
// clang-format on

SkHyperLinkCtrl::SkHyperLinkCtrl() : SkHyperLinkCtrlBase(wxBG_STYLE_PAINT) {}

bool SkHyperLinkCtrl::Create(wxWindow *parent, wxWindowID id, const wxString &label, const wxString &url,
                             const wxPoint &pos, const wxSize &size, long style, const wxString &name)
{
    if (!SkHyperLinkCtrlBase::Create(parent, id, label, url, pos, size, style, name))
        return false;
    // The base binds its own opaque painter at creation; bound handlers run
    // before the event table, so swap it for ours here.
    Unbind(wxEVT_PAINT, &SkHyperLinkCtrl::OnPaint, static_cast<wxGenericHyperlinkCtrl *>(this));
    Bind(wxEVT_PAINT, &SkHyperLinkCtrl::OnPaintLink, this);
    return true;
}

void SkHyperLinkCtrl::Render(wxDC &dc)
{
    const wxBitmap &slice = GetParentSlice();
    if (slice.IsOk()) {
        dc.DrawBitmap(slice, 0, 0, false);
    } else {
        dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
        dc.Clear();
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetLabel(), GetLabelRect().GetTopLeft());
    if (HasFocus()) {
        dc.SetPen(*wxBLACK_DASHED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(GetClientRect());
    }
}

void SkHyperLinkCtrl::OnPaintLink(wxPaintEvent &)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}
