// The skinned frame base: creation, the shaped borderless style, update
// results and the close handler that ends the process.
#include "MainFrame.h"

#include <unistd.h>

#include "ZVTempFolders.h"

#include <algorithm>
#include <cstdlib>

#include <wx/display.h>
#include <wx/icon.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "Events.h"
#include "Paths.h"
#include "DomainOption.h"
#include "UpdateCheck.h"
#include "SkinPicture.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrame, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_COMMAND(wxID_ANY, EVT_UPDATE_RESULT, MainFrame::OnUpdateResult)
    EVT_CLOSE(MainFrame::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

bool MainFrame::Create(wxWindowID id, const wxString &title)
{
    return Create(id, title, wxDefaultSize);
}

bool MainFrame::Create(wxWindowID id, const wxString &title, const wxSize &size)
{
    if (!wxFrame::Create(nullptr, id, title, wxDefaultPosition, size, wxCLIP_CHILDREN | wxBORDER_NONE | wxFRAME_SHAPED,
                         wxFrameNameStr))
        return false;
    wxIcon icon;
    icon.CopyFromBitmap(LoadSkinBitmap("application/application.png"));
    SetIcon(icon);
    return true;
}

void MainFrame::ExitApplication()
{
    // The item lists, grids and library list live until the process ends by
    // design; tearing them down here would only cost time.
    // quick_exit skips the destructors but runs the library's handler that
    // removes any decrypted copy still on disk (a scan may be mid-way). The
    // program's own private folders must not outlive the process either.
    WriteWindowPlacement(Placement());
    ZVRemoveTempFoldersOf(getpid());
    std::fflush(nullptr);
    std::quick_exit(0);
}

void MainFrame::Refresh(bool, const wxRect *) {}

void MainFrame::Maximize(bool maximize)
{
    if (maximize == maximized_)
        return;
    if (maximize) {
        normal_ = GetRect();
        const int display = wxDisplay::GetFromWindow(this);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
        maximized_ = true;
        SetSize(area);
    } else {
        maximized_ = false;
        SetSize(normal_);
    }
}

WindowPlacement MainFrame::Placement() const
{
    const wxRect normal = maximized_ ? normal_ : GetRect();
    WindowPlacement placement;
    placement.x = normal.x;
    placement.y = normal.y;
    placement.width = normal.width;
    placement.height = normal.height;
    placement.maximized = maximized_;
    return placement;
}

void MainFrame::Place(const WindowPlacement &placement)
{
    const wxSize least = GetMinSize();
    const wxRect wanted(placement.x, placement.y, std::max(least.x, placement.width),
                        std::max(least.y, placement.height));
    // A display unplugged since: the window would open out of sight.
    if (placement.width <= 0 || wxDisplay::GetFromPoint(wanted.GetTopLeft() + wxPoint(40, 16)) == wxNOT_FOUND) {
        Centre(wxBOTH);
        return;
    }
    SetSize(wanted);
    if (placement.maximized)
        Maximize(true);
}

void MainFrame::OnClose(wxCloseEvent &)
{
    ExitApplication();
}

void MainFrame::OnUpdateResult(wxCommandEvent &event)
{
    const wxString offered = event.GetString();
    const wxString product = GetProductName();
    if (offered.empty()) {
        wxMessageBox(_("The check for updates failed. Please check your network connection and try again."), product,
                     wxOK | wxCENTRE);
        return;
    }
    if (IsOlderVersion(GetProductVersion(), offered)) {
        // TRANSLATORS: the first %s is the program's name, the second the new version number
        const wxString text = wxString::Format(_("A new version of %s (%s) is available. Open the download page now?"),
                                               product, offered);
        wxMessageDialog dialog(this, text, product, wxYES_NO | wxCENTRE);
        dialog.SetTitle(product);
        dialog.SetYesNoLabels(_("Yes"), _("No"));  // the stock labels would stay English
        if (dialog.ShowModal() == wxID_YES && GetDomainOption())
            wxLaunchDefaultBrowser(GetDomainOption()->downloadPage);
        return;
    }
    // TRANSLATORS: the first %s is the program's name, the second its version number
    wxMessageBox(wxString::Format(_("You have the latest version of %s (%s)."), product, GetProductVersion()), product,
                 wxOK | wxCENTRE);
}
