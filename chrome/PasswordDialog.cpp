// The password dialog: masked entry, OK and Cancel, a status line that says
// when the password was wrong, and a busy indicator while the library
// derives the keys (seconds, by design) on a worker thread.
#include "PasswordDialog.h"

#include "Events.h"
#include "FaceValues.h"
#include "ItemModel.h"
#include "LineBreaks.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "Tasks.h"

#include <wx/activityindicator.h>
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(PasswordDialog, AboutDialogBase);

namespace {
constexpr int kMargin = 20;
constexpr int kPromptTop = 48;
constexpr int kEntryTop = 132;
constexpr int kStatusTop = 172;
}  // namespace

// Runs the whole dialog and passes on the code given to Finish. A dialog that could not be created
// counts as cancelled. Both ways out use Destroy, not delete, because the toolkit may still have
// events pending for a top-level window.
int PasswordDialog::AskAndUnlock(wxWindow *parent, Device *device)
{
    auto *dialog = new PasswordDialog;
    if (!dialog->Create(parent, device)) {
        dialog->Destroy();
        return wxID_CANCEL;
    }
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}

bool PasswordDialog::Create(wxWindow *parent, Device *device)
{
    device_ = device;
    wxBitmap *picture = LoadSkinPicture("image/dialog/dialog_bg.png");
    // Without the theme picture the dialog still gets a usable size, since the width of the entry
    // and of the wrapped text is worked out from it.
    const wxSize size = picture->IsOk() ? picture->GetSize() : wxSize(400, 300);
    if (!AboutDialogBase::Create(picture, parent, wxID_ANY, _("Backup password"), wxDefaultPosition, size,
                                 wxBORDER_NONE | wxFRAME_SHAPED))
        return false;
    CentreOnParent(wxBOTH);
    return true;
}

// The single way out for OK, Cancel and a finished cancellation. ChangeValue empties the entry
// without sending a text event. EndModal is only valid inside ShowModal, so a dialog shown in the
// ordinary way stores the code and hides instead.
void PasswordDialog::Finish(int code)
{
    // The typed password is not kept in the control once it has served.
    entry_->ChangeValue(wxString());
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

wxArrayString PasswordDialog::WrapText(wxDC &dc, const wxString &text, int width)
{
    return WrapLines(dc, text, width);
}

void PasswordDialog::CreateContent()
{
    // The margin is taken off both sides: in a dialog 400 wide the entry starts at 20 and is 360
    // wide.
    const int width = GetSize().GetWidth();
    entry_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(kMargin, kEntryTop), wxSize(width - 2 * kMargin, -1),
                            wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    entry_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent &) { Submit(); });
    busy_ = new wxActivityIndicator(this, wxID_ANY, wxPoint(kMargin, kStatusTop), wxSize(20, 20));
    busy_->Hide();
    // Handlers bound at run time are tried before the static event tables, so OnButton sees each
    // click before the base class does and can hold it back while the worker runs.
    Bind(wxEVT_BUTTON, &PasswordDialog::OnButton, this);
    Bind(wxEVT_THREAD, &PasswordDialog::OnUnlockDone, this, TASK_UNLOCK_DONE);
    entry_->SetFocus();
}

void PasswordDialog::CreateOkButton()
{
    // The base must make OK first, because Cancel is placed from OK's position: with OK at x 300
    // and Cancel 80 wide, Cancel goes to 300 - 80 - 10 = 210.
    AboutDialogBase::CreateOkButton();
    // Cancel goes left of OK, in the plain style.
    cancelButton_ = MakeStripButton(wxID_CANCEL, _("Cancel"), false);
    const wxPoint ok = okButton_->GetPosition();
    cancelButton_->Move(ok.x - cancelButton_->GetSize().GetWidth() - 10, ok.y);
    SetEscapeId(wxID_CANCEL);
}

void PasswordDialog::PaintBackground(wxDC &dc)
{
    AboutDialogBase::PaintBackground(dc);
    // The picture's glow is there for the about dialog's logo; behind the
    // prompt it reads as a smudge. The content rows are plain white here.
    constexpr int kContentTop = 36, kContentBottom = 236;
    // No outline, just the fill: rows 36 to 235, leaving one pixel column of the picture at either
    // side as the dialog's edge.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(1, kContentTop, GetSize().GetWidth() - 2, kContentBottom - kContentTop);
}

void PasswordDialog::PaintTitle(wxDC &dc)
{
    AboutDialogBase::PaintTitle(dc);
    const int width = GetSize().GetWidth() - 2 * kMargin;
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    dc.SetFont(font);
    dc.SetTextForeground(FaceColourAt("/face/passworddialog/text-colour"));
    int y = kPromptTop;
    const wxString prompt = _(
        "This backup is protected with a password. Enter the backup password that was set for it on the computer.");
    // The prompt has the 84 pixels between kPromptTop and kEntryTop. With a character height of 17
    // each line takes 19, so four lines fit and a fifth would run into the entry; check this when
    // the text or a translation grows.
    for (const wxString &line : WrapText(dc, prompt, width)) {
        dc.DrawText(line, kMargin, y);
        y += dc.GetCharHeight() + 2;
    }

    wxString status;
    wxColour colour = FaceColourAt("/face/passworddialog/status-colour");
    switch (state_) {
    case State::Asking: break;
    case State::Busy: status = _("Unlocking the backup..."); break;
    case State::WrongPassword:
        status = _("Wrong password. Please try again.");
        colour = FaceColourAt("/face/passworddialog/problem-colour");
        break;
    case State::CannotUnlock:
        status = _("This backup cannot be unlocked: its keys are missing or damaged.");
        colour = FaceColourAt("/face/passworddialog/problem-colour");
        break;
    case State::NotStarted:
        status = _("The unlocking could not be started, most likely for lack of memory. Close some programs and "
                   "try again.");
        colour = FaceColourAt("/face/passworddialog/problem-colour");
        break;
    }
    if (status.empty())
        return;
    dc.SetTextForeground(colour);
    // While busy, the text makes room for the indicator, 20 wide plus a gap of 8, and wraps that
    // much earlier: 332 instead of 360 in a dialog 400 wide.
    const int left = state_ == State::Busy ? kMargin + 28 : kMargin;
    y = kStatusTop + 2;
    for (const wxString &line : WrapText(dc, status, width - (left - kMargin))) {
        dc.DrawText(line, left, y);
        y += dc.GetCharHeight() + 2;
    }
}

// Clicks are judged by state first. While the worker runs, each click is swallowed, and only the
// first Cancel has an effect; cancelling_ keeps a second one from asking again.
void PasswordDialog::OnButton(wxCommandEvent &event)
{
    if (state_ == State::Busy) {
        // The worker holds the backup: it is asked to end, and its answer
        // closes the dialog.
        if (event.GetId() == wxID_CANCEL && !cancelling_) {
            cancelling_ = true;
            cancelButton_->Enable(false);
            CancelUnlock();
        }
        return;
    }
    if (event.GetId() == wxID_OK) {
        Submit();
    } else if (event.GetId() == wxID_CANCEL) {
        Finish(wxID_CANCEL);
    } else {
        event.Skip();  // caption buttons: the base closes or minimises
    }
}

// Reached from OK and from Enter in the entry. Enter does not pass through OnButton, so the busy
// check is repeated here to keep a second request from starting. The request belongs to
// StartUnlock once it is passed on, even if that returns false.
void PasswordDialog::Submit()
{
    if (state_ == State::Busy || !device_)
        return;
    auto *request = new UnlockRequest;
    request->sink = this;
    request->device = device_;
    // The buffer may point into the string: keep the string alive meanwhile.
    wxString typed = entry_->GetValue();
    {
        const wxScopedCharBuffer utf8 = typed.utf8_str();
        request->password.assign(utf8.data(), utf8.length());
    }
    typed.Clear();
    // Busy is set before the start so that a failed start can overwrite it. NotStarted enables the
    // entry again, which has to happen before it can take the focus.
    SetState(State::Busy);
    if (!StartUnlock(request)) {
        SetState(State::NotStarted);
        entry_->SetFocus();
    }
}

bool PasswordDialog::StartUnlock(UnlockRequest *request)
{
    return StartUnlockTask(request);
}

void PasswordDialog::CancelUnlock()
{
    CancelUnlockTask(device_);
}

// Receives the worker's answer as an event: 1 means unlocked, 0 a wrong password, and other
// values, such as -1, keys that cannot be used. A pending cancel is looked at first, so the dialog
// then ends with wxID_CANCEL whatever the result was.
void PasswordDialog::OnUnlockDone(wxThreadEvent &event)
{
    const int result = event.GetInt();
    if (cancelling_) {
        cancelling_ = false;
        SetState(State::Asking);
        Finish(wxID_CANCEL);
        return;
    }
    if (result == 1) {
        state_ = State::Asking;
        Finish(wxID_OK);
        return;
    }
    // SetState comes first because it enables the entry again. The rejected password is then
    // selected, so that typing replaces it.
    SetState(result == 0 ? State::WrongPassword : State::CannotUnlock);
    entry_->SelectAll();
    entry_->SetFocus();
}

// Keeps the controls and the indicator in step with state_, and repaints so that PaintTitle draws
// the matching status line. It uses the entry, both buttons and the indicator, so CreateContent
// and CreateOkButton must have run.
void PasswordDialog::SetState(State state)
{
    state_ = state;
    const bool busy = state == State::Busy;
    entry_->Enable(!busy);
    okButton_->Enable(!busy);
    cancelButton_->Enable(true);  // while busy, Cancel ends the unlock
    busy_->Show(busy);
    if (busy)
        busy_->Start();
    else
        busy_->Stop();
    Refresh();
}
