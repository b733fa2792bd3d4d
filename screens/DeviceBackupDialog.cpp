// The backup dialog. A plain toolkit dialog; the backup itself runs on a
// thread of its own and reports back through the dialog's event queue.
#include "DeviceBackupDialog.h"

#include "BackupFolders.h"
#include "DeviceBackup.h"
#include "TranslatedText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Lets the user pick a connected device and a folder, then runs a backup on a worker thread while
// the modal dialog stays responsive. OnStart creates the run and its thread. The thread touches no
// control itself: it queues Progress and Finished with CallAfter, so controls and flags change on
// the GUI thread alone. The running_ flag decides whether Cancel, Escape and the window's close
// button end the dialog or only ask the run to stop. A completed backup leaves its folder in
// completed_, which the caller gets once the modal loop ends.
enum { kLookAgainId = wxID_HIGHEST + 1, kChooseFolderId, kStartId };

// Both the gauge's width and the width status texts wrap at, so the two line up.
constexpr int kTextWidth = 460;

class DeviceBackupDialog : public wxDialog {
public:
    DeviceBackupDialog(wxWindow *parent, const std::string &folder);
    ~DeviceBackupDialog() override;

    // The folder of the completed backup, "" when none was completed.
    const std::string &Completed() const { return completed_; }

private:
    void LookForDevices();
    void ShowFolder();
    void Say(const wxString &text);
    void OnStart(wxCommandEvent &);
    void OnCancel(wxCommandEvent &);
    void OnClose(wxCloseEvent &event);
    void OnChooseFolder(wxCommandEvent &);
    void Progress(const BackupLine &line);
    void Finished(DeviceBackupOutcome outcome, const std::string &detail);
    void SetRunning(bool running);

    std::string folder_;
    std::string completed_;
    // In the same order as the entries of deviceChoice_: a selection index is used directly as an
    // index here.
    std::vector<ConnectedDevice> devices_;
    // The worker uses this object through a raw pointer, so it may be replaced or destroyed only
    // after worker_ has been joined.
    std::unique_ptr<DeviceBackupRun> run_;
    std::thread worker_;
    bool running_ = false;
    // Set from a cancel request until the next start; keeps late progress lines from overwriting
    // the "Cancelling…" text.
    bool cancelling_ = false;
    wxChoice *deviceChoice_ = nullptr;
    wxButton *lookAgain_ = nullptr;
    wxStaticText *folderText_ = nullptr;
    wxButton *chooseFolder_ = nullptr;
    wxStaticText *status_ = nullptr;
    wxGauge *gauge_ = nullptr;
    wxStaticText *step_ = nullptr;
    wxButton *start_ = nullptr;
    wxButton *cancel_ = nullptr;
};

DeviceBackupDialog::DeviceBackupDialog(wxWindow *parent, const std::string &folder)
    : wxDialog(parent, wxID_ANY, _("Make a backup"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      folder_(WithoutTrailingSeparators(folder))
{
    auto *column = new wxBoxSizer(wxVERTICAL);
    auto *grid = new wxFlexGridSizer(3, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Device:")), 0, wxALIGN_CENTER_VERTICAL);
    deviceChoice_ = new wxChoice(this, wxID_ANY);
    grid->Add(deviceChoice_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    lookAgain_ = new wxButton(this, kLookAgainId, _("Look again"));
    grid->Add(lookAgain_, 0, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Backup folder:")), 0, wxALIGN_CENTER_VERTICAL);
    // The fixed width keeps a long path from stretching the dialog; the middle is cut out and the
    // tooltip shows the whole path.
    folderText_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, -1),
                                   wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    grid->Add(folderText_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    chooseFolder_ = new wxButton(this, kChooseFolderId, Translated(wxTRANSLATE("Choose…")));
    grid->Add(chooseFolder_, 0, wxEXPAND);
    column->Add(grid, 0, wxEXPAND | wxALL, 12);

    status_ = new wxStaticText(this, wxID_ANY, wxString());
    column->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(kTextWidth, -1));
    column->Add(gauge_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    step_ = new wxStaticText(this, wxID_ANY, wxString());
    column->Add(step_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);

    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    auto *buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    // Our own labels: the toolkit's stock ones stay English without its catalogue.
    start_ = new wxButton(this, kStartId, _("Start backup"));
    cancel_ = new wxButton(this, wxID_CANCEL, _("Close"));
    buttons->Add(start_, 0, wxRIGHT, 8);
    buttons->Add(cancel_, 0);
    column->Add(buttons, 0, wxEXPAND | wxALL, 12);
    SetSizer(column);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent &) { LookForDevices(); }, kLookAgainId);
    Bind(wxEVT_BUTTON, &DeviceBackupDialog::OnChooseFolder, this, kChooseFolderId);
    Bind(wxEVT_BUTTON, &DeviceBackupDialog::OnStart, this, kStartId);
    Bind(wxEVT_BUTTON, &DeviceBackupDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &DeviceBackupDialog::OnClose, this);
    // Escape cancels a running backup as the button does, wherever the focus
    // went when "Start backup" was hidden.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent &event) {
        if (event.GetKeyCode() != WXK_ESCAPE) {
            event.Skip();
            return;
        }
        // An empty event will do, as OnCancel ignores its argument.
        wxCommandEvent cancel;
        OnCancel(cancel);
    });

    ShowFolder();
    LookForDevices();
    // Sized only now, because the folder and status texts set just above affect the height.
    Fit();
    CentreOnParent();
}

DeviceBackupDialog::~DeviceBackupDialog()
{
    // Never left running behind the dialog.
    if (run_)
        run_->Cancel();
    // Destroying a joinable std::thread ends the program. Joining here also means that nothing is
    // posted to the dialog while its members and base class go.
    if (worker_.joinable())
        worker_.join();
}

void DeviceBackupDialog::Say(const wxString &text)
{
    status_->SetLabel(text);
    // Wrap puts line breaks into the label itself, so each text is set afresh first; the dialog is
    // then fitted to the new number of lines.
    status_->Wrap(kTextWidth);
    Layout();
    Fit();
}

void DeviceBackupDialog::ShowFolder()
{
    folderText_->SetLabel(FolderText(folder_));
    folderText_->SetToolTip(FolderText(folder_));
}

void DeviceBackupDialog::LookForDevices()
{
    DeviceBackupOutcome outcome = DeviceBackupOutcome::Failed;
    std::string detail;
    // The search runs on the GUI thread and holds the window up; the busy cursor lasts until this
    // method returns.
    wxBusyCursor busy;
    devices_ = ListConnectedDevices(outcome, detail);
    deviceChoice_->Clear();
    for (const ConnectedDevice &device : devices_) {
        const wxString name = wxString::FromUTF8(device.name.c_str());
        // A device whose name is just its udid is listed once; otherwise "Phone" with udid "abc1"
        // reads "Phone (abc1)", which tells devices of the same name apart.
        deviceChoice_->Append(device.name == device.udid ? name : name + " (" + device.udid + ")");
    }
    if (!devices_.empty())
        deviceChoice_->SetSelection(0);
    // With a single device there is nothing to choose; it is already selected.
    deviceChoice_->Enable(devices_.size() > 1);
    start_->Enable(!devices_.empty());
    if (!devices_.empty()) {
        start_->SetDefault();
        start_->SetFocus();
    } else {
        cancel_->SetDefault();
    }
    gauge_->SetValue(0);
    step_->SetLabel(wxString());
    Say(devices_.empty() ? DeviceBackupOutcomeText(outcome)
                         : _("Keep the device connected and unlocked until the backup is complete."));
}

void DeviceBackupDialog::OnChooseFolder(wxCommandEvent &)
{
    wxDirDialog dialog(this, _("Choose a backup folder"), FolderText(folder_));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string chosen = FolderBytes(dialog.GetPath());
    // An empty result keeps the folder chosen before.
    if (!chosen.empty())
        folder_ = WithoutTrailingSeparators(chosen);
    ShowFolder();
}

void DeviceBackupDialog::SetRunning(bool running)
{
    running_ = running;
    deviceChoice_->Enable(!running && devices_.size() > 1);
    lookAgain_->Enable(!running);
    chooseFolder_->Enable(!running);
    // A completed backup hides the button for good, as completed_ is never cleared; after a
    // failure or a cancel it comes back for another try.
    start_->Show(!running && completed_.empty());
    cancel_->SetLabel(running ? _("Cancel") : _("Close"));
    // Undoes the disabling in OnCancel.
    cancel_->Enable(true);
    cancel_->SetDefault();
    // "Start backup" is hidden now: the keyboard goes on to Cancel / Close.
    cancel_->SetFocus();
    Layout();
}

void DeviceBackupDialog::OnStart(wxCommandEvent &)
{
    const int chosen = deviceChoice_->GetSelection();
    // GetSelection gives -1 when nothing is selected.
    if (running_ || chosen < 0 || size_t(chosen) >= devices_.size())
        return;
    // Must come before run_ is replaced, which the old thread could still be using, and before
    // worker_ is assigned, since assigning over a joinable thread ends the program.
    if (worker_.joinable())
        worker_.join();
    run_ = std::make_unique<DeviceBackupRun>(devices_[size_t(chosen)].udid, folder_);
    cancelling_ = false;
    gauge_->SetValue(0);
    step_->SetLabel(wxString());
    Say(wxString::Format(Translated(wxTRANSLATE("Backing up %s…")), deviceChoice_->GetString(chosen)));
    SetRunning(true);
    DeviceBackupRun *run = run_.get();
    // Each line is captured by value, because the worker's reference is gone by the time the GUI
    // thread handles the event. Finished is queued last, after all the progress of its run, and
    // cannot be handled before OnStart returns.
    worker_ = std::thread([this, run] {
        const DeviceBackupOutcome outcome = run->Run(
            [this](const BackupLine &line) { CallAfter([this, line] { Progress(line); }); });
        const std::string detail = run->Detail();
        CallAfter([this, outcome, detail] { Finished(outcome, detail); });
    });
}

void DeviceBackupDialog::Progress(const BackupLine &line)
{
    // A negative percentage means the line carries none; the gauge stays where it was.
    if (line.percent >= 0)
        gauge_->SetValue(line.percent);
    if (!line.step.empty() && !cancelling_)
        step_->SetLabel(line.step);
}

void DeviceBackupDialog::Finished(DeviceBackupOutcome outcome, const std::string &detail)
{
    // Queuing this call was the thread's last step, so the wait is short.
    if (worker_.joinable())
        worker_.join();
    if (outcome == DeviceBackupOutcome::Done) {
        // The folder button is disabled during a run, so folder_ is still the one the run was
        // given. Being a copy, the result does not change if another folder is chosen afterwards.
        completed_ = folder_;
        gauge_->SetValue(100);
    }
    step_->SetLabel(wxString());
    Say(DeviceBackupOutcomeText(outcome, folder_, detail));
    SetRunning(false);
}

void DeviceBackupDialog::OnCancel(wxCommandEvent &)
{
    if (!running_) {
        // The modal result is not used; the caller asks Completed() instead.
        EndModal(wxID_CANCEL);
        return;
    }
    // The tool ends itself; the dialog waits for it, so that nothing is
    // left running or half written behind it.
    cancelling_ = true;
    run_->Cancel();
    // Escape and the window's close button can still lead here again while the run winds down. The
    // dialog stays open after Finished, with the button back as "Close".
    cancel_->Enable(false);
    step_->SetLabel(Translated(wxTRANSLATE("Cancelling…")));
}

void DeviceBackupDialog::OnClose(wxCloseEvent &event)
{
    if (running_) {
        // A close that cannot be vetoed must not be: Veto is only allowed when CanVeto says so.
        if (event.CanVeto())
            event.Veto();
        wxCommandEvent cancel;
        OnCancel(cancel);
        return;
    }
    EndModal(wxID_CANCEL);
}

}  // namespace

std::string RunDeviceBackupDialog(wxWindow *parent, const std::string &defaultFolder)
{
    DeviceBackupDialog dialog(parent, defaultFolder);
    dialog.ShowModal();
    // The string is copied out before the dialog is destroyed.
    return dialog.Completed();
}
