// The first screen: one row per backup found on the computer, "Add backup
// folder…", "Make a backup…" and "Start Scan".
#ifndef SK_RECOVERY_LIST_WINDOW_H
#define SK_RECOVERY_LIST_WINDOW_H

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

#include "BackupListing.h"
#include "FaceStretch.h"
#include "PtnObserver.h"
#include "PtnSubject.h"

class Device;
class LvGrid;
class SkWordButton;
class wxActivityIndicator;
class wxGridEvent;
class wxThreadEvent;
struct FaceRect;

class SkRecoveryListWindow : public wxControl, public PtnObserver, public PtnSubject {
public:
    SkRecoveryListWindow();
    ~SkRecoveryListWindow() override;

    // Takes ownership of the background slice.
    bool Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos, const wxSize &size);
    // Takes ownership of the background slice of `rect`; the grid and the
    // buttons go where `stretch` puts the theme's places.
    void LayOut(wxBitmap *background, const wxRect &rect, const FaceStretch &stretch);
    void ApplyLanguage();
    // Shows the screen whatever the value (the recovery screen sends 0) and
    // reads the list again: backups may have come or gone meanwhile.
    void OnNotify(PtnSubject *subject, intptr_t value) override;

    LvGrid *GetGrid() const { return grid_; }
    SkWordButton *GetScanButton() const { return scanButton_; }
    SkWordButton *GetAddButton() const { return addButton_; }
    SkWordButton *GetBackupButton() const { return backupButton_; }
    // The backups in row order; rows after them name chosen folders that are gone.
    const std::vector<Device *> &GetDevices() const { return devices_; }
    // The tooltip of a row: the backup's folder; empty for other rows.
    wxString RowTip(int row) const;
    const std::vector<SearchedFolder> &GetSearchedFolders() const { return searched_; }
    std::vector<std::string> GetMissingFolders() const;
    bool IsBusy() const { return busy_; }
    // Owns every device listed during the run; the frame keeps it past the
    // screens so that no device goes before the windows that show it.
    std::shared_ptr<BackupStore> GetBackupStore() const { return store_; }

    // Reads the list on a worker (first when the screen is created); a
    // request while one runs reads again when it ends.
    void FillList();
    // The file of remembered folders; the user's settings when empty.
    void SetFoldersFile(const wxString &path) { foldersFile_ = path; }

protected:
    void OnPaint(wxPaintEvent &event);
    void OnStartScan(wxCommandEvent &event);
    void OnAddFolder(wxCommandEvent &event);
    void OnMakeBackup(wxCommandEvent &event);
    void OnButtonSize(wxSizeEvent &event);
    void OnListed(wxThreadEvent &event);
    void OnGridKey(wxKeyEvent &event);
    void OnGridDoubleClick(wxGridEvent &event);
    void OnGridMotion(wxMouseEvent &event);
    // The listing has taken long enough for the spinner to be worth showing.
    void ShowSpinnerIfStillLooking();

    // What the user is asked and told; tests answer instead.
    virtual void StartListing(ListingRequest *request);
    virtual wxString ChooseFolder();
    // The backup dialog; the folder of a completed backup, "" for none.
    virtual std::string MakeDeviceBackup(const std::string &defaultFolder);
    virtual void Tell(const wxString &message);
    virtual bool AskYesNo(const wxString &message);

private:
    enum class State { Busy, Listed, Empty };
    void ScanRow(int row);
    void ShowListing(std::unique_ptr<BackupListing> listing);
    void SetState(State state);
    void PlaceButtons();
    // The buttons' font: as large as lets all three fit on their line.
    void FitButtons();
    // The lines of the empty screen and where its button goes.
    int DrawEmpty(wxDC &dc, bool draw);
    void DrawCard(wxDC &dc);

    std::shared_ptr<BackupStore> store_;
    std::vector<Device *> devices_;
    std::vector<SearchedFolder> searched_;
    std::vector<std::string> sessionFolders_;  // added, but the settings could not keep them
    std::string addedFolder_;                  // just added: told when it holds no backup
    wxString foldersFile_;
    wxString lastChosen_;
    State state_ = State::Busy;
    bool busy_ = false;
    bool listAgain_ = false;
    LvGrid *grid_ = nullptr;
    SkWordButton *scanButton_ = nullptr;
    SkWordButton *addButton_ = nullptr;
    SkWordButton *backupButton_ = nullptr;
    wxActivityIndicator *spinner_ = nullptr;
    wxTimer spinnerDue_;
    wxBitmap *background_ = nullptr;
    wxRect gridRect_;
    wxPoint description1_;
    wxPoint description2_;
    int description1Size_ = 9;
    int description2Size_ = 9;

    wxDECLARE_DYNAMIC_CLASS(SkRecoveryListWindow);
    wxDECLARE_EVENT_TABLE();
};

#endif
