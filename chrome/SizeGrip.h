// The grip in the bottom-right corner of the borderless main window: the
// window manager gives such a window no edges to drag, so the grip resizes
// it itself, never below the window's minimum size.
#ifndef RESTAVIO_SIZE_GRIP_H
#define RESTAVIO_SIZE_GRIP_H

#include <wx/bitmap.h>
#include <wx/control.h>

class SizeGrip : public wxControl {
public:
    static constexpr int kSide = 16;

    SizeGrip() = default;
    bool Create(wxWindow *parent);
    // Into the bottom-right corner of the parent's client area, over
    // `background`'s picture of that corner (the parent's background).
    void Place(const wxBitmap &background);

protected:
    void OnPaint(wxPaintEvent &event);
    void OnLeftDown(wxMouseEvent &event);
    void OnMotion(wxMouseEvent &event);
    void OnLeftUp(wxMouseEvent &event);
    void OnCaptureLost(wxMouseCaptureLostEvent &event);

private:
    wxBitmap corner_;
    wxPoint pressedAt_;  // on the screen
    wxSize sizeAtPress_;

    wxDECLARE_EVENT_TABLE();
};

#endif
