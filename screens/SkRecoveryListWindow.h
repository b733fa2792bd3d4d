// The first screen: one row per backup found on the computer and "Start Scan".
#ifndef SK_RECOVERY_LIST_WINDOW_H
#define SK_RECOVERY_LIST_WINDOW_H

#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>

#include "PtnObserver.h"
#include "PtnSubject.h"

class Device;
class LvGrid;
class SkWordButton;
struct FaceRect;

class SkRecoveryListWindow : public wxControl, public PtnObserver, public PtnSubject {
public:
    SkRecoveryListWindow() = default;
    ~SkRecoveryListWindow() override;

    // Takes ownership of the background slice.
    bool Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos, const wxSize &size);
    void ApplyLanguage();
    // Shows the screen whatever the value (the recovery screen sends 0).
    void OnNotify(PtnSubject *subject, intptr_t value) override;

    LvGrid *GetGrid() const { return grid_; }
    SkWordButton *GetScanButton() const { return scanButton_; }
    const std::vector<Device *> &GetDevices() const { return devices_; }

    // The list is read once, on the first idle event; tests call it directly.
    void FillList();

protected:
    void OnPaint(wxPaintEvent &event);
    void OnStartScan(wxCommandEvent &event);
    void OnScanButtonSize(wxSizeEvent &event);
    void OnFirstIdle(wxIdleEvent &event);

private:
    std::vector<Device *> devices_;
    LvGrid *grid_ = nullptr;
    bool listFilled_ = false;
    SkWordButton *scanButton_ = nullptr;
    wxBitmap *background_ = nullptr;
    wxPoint description1_;
    wxPoint description2_;
    int description1Size_ = 9;
    int description2Size_ = 9;

    wxDECLARE_DYNAMIC_CLASS(SkRecoveryListWindow);
    wxDECLARE_EVENT_TABLE();
};

#endif
