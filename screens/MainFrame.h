// A reusable borderless, shaped frame that ends the process when it closes.
#ifndef MAIN_FRAME_H
#define MAIN_FRAME_H

#include <wx/frame.h>

#include "Paths.h"

class MainFrame : public wxFrame {
public:
    MainFrame() = default;

    virtual bool Create(wxWindowID id, const wxString &title);
    virtual bool Create(wxWindowID id, const wxString &title, const wxSize &size);
    // Ends the process at once with status 0: no windows are destroyed and
    // running worker threads are not waited for.
    virtual void ExitApplication();

    // The children repaint themselves; a refresh of the frame itself would
    // only make the whole window flicker.
    void Refresh(bool eraseBackground = true, const wxRect *rect = nullptr) override;

    // The window fills the display's work area and back. Done here rather
    // than by the window manager, which may not maximize a borderless
    // window (or be there at all).
    void Maximize(bool maximize = true) override;
    bool IsMaximized() const override { return maximized_; }
    // Where the window is, by its size when not maximized.
    WindowPlacement Placement() const;
    // Puts the window where `placement` says when that is on a display,
    // never smaller than its minimum size; else centres it.
    void Place(const WindowPlacement &placement);

protected:
    void OnUpdateResult(wxCommandEvent &event);
    void OnClose(wxCloseEvent &event);

private:
    bool maximized_ = false;
    wxRect normal_;  // the rectangle before maximizing

    wxDECLARE_DYNAMIC_CLASS(MainFrame);
    wxDECLARE_EVENT_TABLE();
};

#endif
