// The program's main window: title bar, toolbar and the two screens on the
// theme's background, the translation catalogue and the library binding.
#ifndef MAIN_FRAME_IDEVICE_BACKUP_H
#define MAIN_FRAME_IDEVICE_BACKUP_H

#include <memory>

#include <wx/bitmap.h>

#include "MainFrame.h"
#include "PtnObserver.h"

class wxLocale;
class wxPanel;
class SizeGrip;
class BackupStore;
class SkToolbar;
class TitleWindow;
class SkRecoveryListWindow;
class SkRecoveryKindWindow;

class MainFrameIDeviceBackup : public MainFrame, public PtnObserver {
public:
    // Binds the backup reading library for the life of the process.
    MainFrameIDeviceBackup();
    ~MainFrameIDeviceBackup() override;

    using MainFrame::Create;
    bool Create(wxWindowID id, const wxString &title) override;

    // Replaces the locale and loads the catalogue "language" for the language.
    void SetupLocale(int language);

    SkToolbar *GetToolbar() const { return toolbar_; }
    TitleWindow *GetTitleWindow() const { return titleWindow_; }
    SkRecoveryListWindow *GetListWindow() const { return listWindow_; }
    // The recovery screen, built on the first call (hidden until a backup is chosen).
    SkRecoveryKindWindow *GetKindWindow();

    // The list screen's hand-over: passed on to the recovery screen.
    void OnNotify(PtnSubject *subject, intptr_t value) override;

    // The frame's shape: a rounded rectangle of radius 5.4 over width x height.
    static wxRegion RoundedRegion(int width, int height, double radius);

protected:
    void OnLanguageChanged(wxCommandEvent &event);
    void OnSize(wxSizeEvent &event);
    void OnScreenShown(wxShowEvent &event);

private:
    // Stretches the backgrounds to the window and puts every part where the
    // theme puts it, grown with the window.
    void LayOut();

    SkToolbar *toolbar_ = nullptr;
    SizeGrip *grip_ = nullptr;
    wxBitmap background_;      // the theme's pictures as drawn,
    wxBitmap kindBackground_;  // of the list screen and the recovery screen
    wxSize laidOutAt_;
    bool settling_ = false;
    TitleWindow *titleWindow_ = nullptr;
    SkRecoveryListWindow *listWindow_ = nullptr;
    SkRecoveryKindWindow *kindWindow_ = nullptr;
    wxPanel *panel_ = nullptr;  // the background the screens sit on
    wxLocale *locale_ = nullptr;
    std::shared_ptr<BackupStore> backups_;  // the listed devices, kept until the screens are gone

    wxDECLARE_DYNAMIC_CLASS(MainFrameIDeviceBackup);
    wxDECLARE_EVENT_TABLE();
};

#endif
