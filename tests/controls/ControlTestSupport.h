// Helpers for the control suites: a parent frame per test, synthetic mouse
// events and pixel reads of what a control paints.
#ifndef RESTAVIO_CONTROL_TEST_SUPPORT_H
#define RESTAVIO_CONTROL_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace controltest {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(600, 400));
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent &e) {
            clicks++;
            lastClickId = e.GetId();
        });
    }
    void TearDown() override { delete frame; }

    wxFrame *frame = nullptr;
    int clicks = 0;
    int lastClickId = -1;
};

inline void SendMouse(wxWindow *w, wxEventType type, bool ctrl = false)
{
    wxMouseEvent e(type);
    e.SetEventObject(w);
    e.SetId(w->GetId());
    e.SetControlDown(ctrl);
    w->GetEventHandler()->ProcessEvent(e);
}

// Paints into a fresh picture (filled with `fill`) and returns it as an image.
inline wxImage Paint(const wxSize &size, const std::function<void(wxDC &)> &draw,
                     const wxColour &fill = wxColour(0, 255, 0))
{
    wxBitmap target(size.x, size.y, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(wxBrush(fill));
        dc.Clear();
        draw(dc);
    }
    return target.ConvertToImage();
}

inline wxColour Pixel(const wxImage &image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline bool Near(const wxColour &a, const wxColour &b, int tolerance = 12)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
        std::abs(a.Blue() - b.Blue()) <= tolerance;
}

}  // namespace controltest

#endif
