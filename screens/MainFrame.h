// A reusable borderless, shaped frame that ends the process when it closes.
#ifndef MAIN_FRAME_H
#define MAIN_FRAME_H

#include <wx/frame.h>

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

protected:
    void OnUpdateResult(wxCommandEvent &event);
    void OnClose(wxCloseEvent &event);

private:
    wxDECLARE_DYNAMIC_CLASS(MainFrame);
    wxDECLARE_EVENT_TABLE();
};

#endif
