// The corner grip: three short diagonal lines, dragged to resize.
#include "SizeGrip.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/toplevel.h>

#include "FaceValues.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SizeGrip, wxControl)
    EVT_PAINT(SizeGrip::OnPaint)
    EVT_LEFT_DOWN(SizeGrip::OnLeftDown)
    EVT_MOTION(SizeGrip::OnMotion)
    EVT_LEFT_UP(SizeGrip::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(SizeGrip::OnCaptureLost)
wxEND_EVENT_TABLE()
// clang-format on

bool SizeGrip::Create(wxWindow *parent)
{
    // With this style the toolkit does not erase the grip before OnPaint, which avoids flicker
    // while the window is being resized.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxSize(kSide, kSide), wxBORDER_NONE))
        return false;
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    return true;
}

// To be called again whenever the parent's size or background changes. In a client area of 800 by
// 600 the grip goes to (784, 584).
void SizeGrip::Place(const wxBitmap &background)
{
    const wxSize room = GetParent()->GetClientSize();
    const wxRect at(room.x - kSide, room.y - kSide, kSide, kSide);
    // GetSubBitmap needs a rectangle wholly inside the picture. If the background is too small,
    // corner_ stays empty and OnPaint draws the lines alone.
    corner_ = background.IsOk() && wxRect(background.GetSize()).Contains(at) ? background.GetSubBitmap(at) : wxBitmap();
    SetSize(at);
    Raise();
    Refresh(false);
}

void SizeGrip::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    // The page under the grip, then its lines in the theme's faint colour.
    if (corner_.IsOk())
        dc.DrawBitmap(corner_, 0, 0, false);
    dc.SetPen(wxPen(FaceColourAt("/face/kindwindow/faint-colour"), 1));
    // With kSide 16 the lines run from (14, 10) to (10, 14), (14, 6) to (6, 14) and (14, 2) to (2,
    // 14).
    for (int offset = 4; offset <= 12; offset += 4)
        dc.DrawLine(kSide - 2, kSide - 2 - offset, kSide - 2 - offset, kSide - 2);
}

void SizeGrip::OnLeftDown(wxMouseEvent &event)
{
    wxWindow *top = wxGetTopLevelParent(this);
    if (!top)
        return;
    if (!HasCapture())
        CaptureMouse();
    // Kept in screen coordinates, because the grip itself moves as the window grows.
    pressedAt_ = ClientToScreen(event.GetPosition());
    sizeAtPress_ = top->GetSize();
}

void SizeGrip::OnMotion(wxMouseEvent &event)
{
    if (!event.Dragging() || !event.LeftIsDown() || !HasCapture())
        return;
    auto *top = dynamic_cast<wxTopLevelWindow *>(wxGetTopLevelParent(this));
    if (!top)
        return;
    const wxPoint pointer = ClientToScreen(event.GetPosition());
    const wxSize least = top->GetMinSize();
    // Measured from the press, not from the last motion, so rounding at the minimum size never
    // adds up: 800 by 600 pressed at (1000, 700) and dragged to (950, 720) gives 750 by 620.
    const wxSize wanted(std::max(least.x, sizeAtPress_.x + pointer.x - pressedAt_.x),
                        std::max(least.y, sizeAtPress_.y + pointer.y - pressedAt_.y));
    if (wanted != top->GetSize())
        top->SetSize(wanted);
}

void SizeGrip::OnLeftUp(wxMouseEvent &)
{
    if (HasCapture())
        ReleaseMouse();
}

// The toolkit requires a window that captures the mouse to handle this event. Nothing needs
// resetting, as OnMotion stops once HasCapture is false.
void SizeGrip::OnCaptureLost(wxMouseCaptureLostEvent &) {}
