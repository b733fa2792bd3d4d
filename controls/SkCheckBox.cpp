// Two-picture check box; no window of the program creates one yet.
#include "SkCheckBox.h"

#include <cstdlib>

#include <wx/dcbuffer.h>

// Shows one of two pictures for checked_ with the label to its right, and turns a left press
// followed by a release into a toggle. Render draws from the back forward, parent's picture, box,
// then label, after OnPaint has filled the window with the parent's colour. Only a click queues
// EVT_CHECKBOX_TOGGLED; SetValue changes the box silently.
wxDEFINE_EVENT(EVT_CHECKBOX_TOGGLED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(SkCheckBox, wxControl);

// clang-format off
wxBEGIN_EVENT_TABLE(SkCheckBox, wxControl)
    EVT_PAINT(SkCheckBox::OnPaint)
    EVT_LEFT_DOWN(SkCheckBox::OnLeftDown)
    EVT_LEFT_DCLICK(SkCheckBox::OnLeftDown)
    EVT_LEFT_UP(SkCheckBox::OnLeftUp)
wxEND_EVENT_TABLE()
// clang-format on

bool SkCheckBox::Create(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size)
{
    // The parent's picture is drawn in the paint handler (buffered), which
    // on GTK replaces the erase step without flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    return wxControl::Create(parent, id, pos, size, wxBORDER_NONE);
}

SkCheckBox::~SkCheckBox()
{
    delete unchecked_;
    delete checkedPicture_;
}

void SkCheckBox::SetPictures(wxBitmap *unchecked, wxBitmap *checked)
{
    // A picture handed in again, even in the other role, must survive this call, so each old one
    // is compared with both new pointers before it is freed.
    if (unchecked_ != unchecked && unchecked_ != checked)
        delete unchecked_;
    if (checkedPicture_ != unchecked && checkedPicture_ != checked)
        delete checkedPicture_;
    unchecked_ = unchecked;
    checkedPicture_ = checked;
    Refresh(false);
}

void SkCheckBox::SetLabel(const wxString &label)
{
    label_ = label;
    wxControl::SetLabel(label);
    // Render centres the label with this stored height, so the font has to be set before the
    // label.
    textHeight_ = label.empty() ? 0 : GetTextExtent(label).y;
    Refresh(false);
}

void SkCheckBox::SetValue(bool checked)
{
    checked_ = checked;
    Refresh(false);
}

wxSize SkCheckBox::DoGetBestSize() const
{
    const wxBitmap *picture = unchecked_;
    const int pw = picture && picture->IsOk() ? picture->GetWidth() : 0;
    const int ph = picture && picture->IsOk() ? picture->GetHeight() : 0;
    const wxSize text = label_.empty() ? wxSize(0, 0) : GetTextExtent(label_);
    // The gap of 6 counts only when there is text: a 16x16 picture with a 40x18 text gives 62x18,
    // with an empty label 16x16. Render starts the text at the same offset.
    return wxSize(pw + (text.x ? 6 + text.x : 0), std::max(ph, text.y));
}

void SkCheckBox::Render(wxDC &dc)
{
    if (parentPicture_.IsOk())
        dc.DrawBitmap(parentPicture_, 0, 0, false);
    const wxBitmap *picture = checked_ ? checkedPicture_ : unchecked_;
    int pictureWidth = 0;
    if (picture && picture->IsOk()) {
        dc.DrawBitmap(*picture, 0, 0, true);
        pictureWidth = picture->GetWidth();
    }
    if (!label_.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(label_, pictureWidth + 6, std::abs(GetClientSize().y - textHeight_) / 2);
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
    // The second press of a double click comes here too, so two quick clicks toggle twice.
    armed_ = true;
}

void SkCheckBox::OnLeftUp(wxMouseEvent &)
{
    // A release whose press began outside the box toggles nothing.
    if (!armed_)
        return;
    checked_ = !checked_;
    armed_ = false;
    Refresh(false);
    // QueueEvent takes ownership of this heap event and delivers it later, so the new state
    // travels inside it.
    auto *toggled = new wxCommandEvent(EVT_CHECKBOX_TOGGLED, GetId());
    toggled->SetEventObject(this);
    toggled->SetInt(checked_ ? 1 : 0);
    GetEventHandler()->QueueEvent(toggled);
}
