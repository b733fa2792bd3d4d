// The skinned dialog that asks for an encrypted backup's password and
// unlocks the backup on a worker thread while it shows that it is busy.
#ifndef PASSWORD_DIALOG_H
#define PASSWORD_DIALOG_H

#include "AboutDialogBase.h"

class Device;
class wxActivityIndicator;
class wxTextCtrl;
class wxThreadEvent;
struct UnlockRequest;

class PasswordDialog : public AboutDialogBase {
public:
    PasswordDialog() = default;

    // Asks for `device`'s password over `parent`. wxID_OK once the backup is
    // unlocked; anything else when the user gave up.
    static int AskAndUnlock(wxWindow *parent, Device *device);

    // Makes the dialog for `device` without showing it. When it is not
    // shown modally, it hides itself at the end with its return code set.
    bool Create(wxWindow *parent, Device *device);

    // What the status line says (tests read it).
    enum class State { Asking, Busy, WrongPassword, CannotUnlock, NotStarted };
    State state() const { return state_; }
    wxTextCtrl *entry() const { return entry_; }

    // Wraps `text` into lines no wider than `width` for `dc`'s font, at
    // spaces where there are any (texts without spaces break anywhere).
    static wxArrayString WrapText(wxDC &dc, const wxString &text, int width);

protected:
    // Starts the unlock on a worker thread and takes the request; false when
    // no thread could be made (then nothing is sent). Tests replace it.
    virtual bool StartUnlock(UnlockRequest *request);
    // Asks the running unlock to end; its answer then closes the dialog.
    virtual void CancelUnlock();
    void CreateContent() override;
    void CreateOkButton() override;
    void PaintTitle(wxDC &dc) override;
    void PaintBackground(wxDC &dc) override;

private:
    void OnButton(wxCommandEvent &event);
    void OnUnlockDone(wxThreadEvent &event);
    void Submit();
    void SetState(State state);
    void Finish(int code);

    Device *device_ = nullptr;
    wxTextCtrl *entry_ = nullptr;
    SkWordButton *cancelButton_ = nullptr;
    wxActivityIndicator *busy_ = nullptr;
    State state_ = State::Asking;
    bool cancelling_ = false;  // Cancel was pressed while the worker ran

    wxDECLARE_DYNAMIC_CLASS(PasswordDialog);
};

#endif
