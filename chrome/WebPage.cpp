// The default browser, and what the user is told when there is none.
#include "WebPage.h"

#include <memory>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "Paths.h"

// Tries the default browser first and falls back to a modal dialog holding the address when the
// launch reports failure. OpenWebPage gets that dialog from MakeNoBrowserDialog and deletes it
// once the user has closed it.
void OpenWebPage(wxWindow *parent, const wxString &address)
{
    if (address.empty())
        return;
    bool started = false;
    {
        // Logging is silenced only until this block ends, so it works again before the dialog is
        // shown.
        wxLogNull quiet;
        started = wxLaunchDefaultBrowser(address);
    }
    if (started)
        return;
    std::unique_ptr<wxDialog> dialog(MakeNoBrowserDialog(parent, address));
    dialog->ShowModal();
}

// The caller owns the dialog; its controls are its children and go with it.
wxDialog *MakeNoBrowserDialog(wxWindow *parent, const wxString &address)
{
    auto *dialog = new wxDialog(parent, wxID_ANY, GetProductName());
    auto *column = new wxBoxSizer(wxVERTICAL);
    auto *text = new wxStaticText(dialog, wxID_ANY,
                                  _("No web browser could be started. Open this address in your browser:"));
    text->Wrap(420);
    column->Add(text, 0, wxALL, 12);
    auto *field = new wxTextCtrl(dialog, wxID_ANY, address, wxDefaultPosition, wxSize(420, -1), wxTE_READONLY);
    column->Add(field, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    auto *ok = new wxButton(dialog, wxID_OK, _("OK"));
    ok->SetDefault();
    column->Add(ok, 0, wxALIGN_RIGHT | wxALL, 12);
    dialog->SetSizerAndFit(column);
    dialog->CentreOnParent();
    field->SetFocus();
    field->SelectAll();
    return dialog;
}
