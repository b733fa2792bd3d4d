// Two-picture check box; no window of the program creates one yet.
#include "SkCheckBox.h"

#include <cstdlib>

#include <wx/dcbuffer.h>

wxDEFINE_EVENT(EVT_CHECKBOX_TOGGLED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(SkCheckBox, wxControl);

wxBEGIN_EVENT_TABLE(SkCheckBox, wxControl)
    EVT_PAINT(SkCheckBox::OnPaint)
    EVT_LEFT_DOWN(SkCheckBox::OnLeftDown)
    EVT_LEFT_DCLICK(SkCheckBox::OnLeftDown)
    EVT_LEFT_UP(SkCheckBox::OnLeftUp)
wxEND_EVENT_TABLE()

bool SkCheckBox::Create(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size)
{
    // The parent's picture is drawn in the paint handler (buffered), which
    // on GTK replaces the erase step without flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    return wxControl::Create(parent, id, pos, size, wxBORDER_NONE);
}

SkCheckBox::~SkCheckBox()
{
    delete m_unchecked;
    delete m_checked_picture;
}

void SkCheckBox::SetPictures(wxBitmap *unchecked, wxBitmap *checked)
{
    if (m_unchecked != unchecked && m_unchecked != checked)
        delete m_unchecked;
    if (m_checked_picture != unchecked && m_checked_picture != checked)
        delete m_checked_picture;
    m_unchecked = unchecked;
    m_checked_picture = checked;
    Refresh(false);
}

void SkCheckBox::SetLabel(const wxString &label)
{
    m_label = label;
    wxControl::SetLabel(label);
    m_textHeight = label.empty() ? 0 : GetTextExtent(label).y;
    Refresh(false);
}

void SkCheckBox::SetValue(bool checked)
{
    m_checked = checked;
    Refresh(false);
}

wxSize SkCheckBox::DoGetBestSize() const
{
    const wxBitmap *picture = m_unchecked;
    const int pw = picture && picture->IsOk() ? picture->GetWidth() : 0;
    const int ph = picture && picture->IsOk() ? picture->GetHeight() : 0;
    const wxSize text = m_label.empty() ? wxSize(0, 0) : GetTextExtent(m_label);
    return wxSize(pw + (text.x ? 6 + text.x : 0), std::max(ph, text.y));
}

void SkCheckBox::Render(wxDC &dc)
{
    if (m_parentPicture.IsOk())
        dc.DrawBitmap(m_parentPicture, 0, 0, false);
    const wxBitmap *picture = m_checked ? m_checked_picture : m_unchecked;
    int pictureWidth = 0;
    if (picture && picture->IsOk()) {
        dc.DrawBitmap(*picture, 0, 0, true);
        pictureWidth = picture->GetWidth();
    }
    if (!m_label.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(m_label, pictureWidth + 6, std::abs(GetClientSize().y - m_textHeight) / 2);
    }
}

void SkCheckBox::OnPaint(wxPaintEvent &)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    Render(dc);
}

void SkCheckBox::OnLeftDown(wxMouseEvent &)
{
    m_armed = true;
}

void SkCheckBox::OnLeftUp(wxMouseEvent &)
{
    if (!m_armed)
        return;
    m_checked = !m_checked;
    m_armed = false;
    Refresh(false);
    auto *toggled = new wxCommandEvent(EVT_CHECKBOX_TOGGLED, GetId());
    toggled->SetEventObject(this);
    toggled->SetInt(m_checked ? 1 : 0);
    GetEventHandler()->QueueEvent(toggled);
}
