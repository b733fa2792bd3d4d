// Builds the main window from the theme and keeps the locale and the
// library binding for the life of the process.
#include "MainFrameIDeviceBackup.h"

#include <memory>

#include <wx/bmpbndl.h>
#include <wx/custombgwin.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/region.h>
#include <wx/translation.h>

#include "RecoveryService.h"
#include "ZV_IB.h"
#include "Events.h"
#include "Paths.h"
#include "DomainOption.h"
#include "SkToolbar.h"
#include "TitleWindow.h"
#include "WindowShape.h"
#include "FaceValues.h"
#include "SkinPicture.h"
#include "SkRecoveryKindWindow.h"
#include "SkRecoveryListWindow.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrameIDeviceBackup, MainFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrameIDeviceBackup, MainFrame)
    EVT_COMMAND(wxID_ANY, EVT_LANGUAGE_CHANGED, MainFrameIDeviceBackup::OnLanguageChanged)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

using BackgroundPanel = wxCustomBackgroundWindow<wxPanel>;

}  // namespace

MainFrameIDeviceBackup::MainFrameIDeviceBackup()
{
    SetRecoveryService(CreateDataRecoveryService());
}

MainFrameIDeviceBackup::~MainFrameIDeviceBackup()
{
    // The screens go first: they show the devices; the devices and their
    // lists go before the library table that frees them.
    DestroyChildren();
    backups_.reset();
    FreeiDeviceBackupService(GetRecoveryService());
    SetRecoveryService(nullptr);
}

bool MainFrameIDeviceBackup::Create(wxWindowID id, const wxString &)
{
    const int language = ReadLanguageSetting();
    SetupLocale(language);

    const wxBitmap background = LoadSkinBitmap("image/base/bg.png");
    const int width = background.IsOk() ? background.GetWidth() : 0;
    const int height = background.IsOk() ? background.GetHeight() : 0;
    if (!MainFrame::Create(id, GetProductName(), wxSize(width, height)))
        return false;

    auto *panel = new BackgroundPanel;
    panel_ = panel;
    panel->Create(this, wxID_ANY, wxPoint(0, 0), wxSize(width, height), wxBORDER_NONE);
    panel->SetBackgroundBitmap(background);

    const FaceRect title = FaceAt("/face/titlewindow");
    titleWindow_ = new TitleWindow;
    titleWindow_->Create(CropPicture(background, title.x, title.y, width - title.x, title.height), panel,
                         wxPoint(title.x, title.y));
    titleWindow_->currentLanguage = language;

    const FaceRect tool = FaceAt("/face/toolwindow");
    toolbar_ = new SkToolbar;
    toolbar_->Create(CropPicture(background, tool.x, tool.y, tool.width, tool.height), panel, wxPoint(tool.x, tool.y));

    const FaceRect list = FaceAt("/face/listwindow");
    listWindow_ = new SkRecoveryListWindow;
    listWindow_->Create(CropPicture(background, list.x, list.y, list.width, list.height), panel,
                        wxPoint(list.x, list.y), wxSize(list.width, list.height));

    backups_ = listWindow_->GetBackupStore();
    // The recovery screen is built when a backup is first chosen: nobody
    // waits for it at start.
    listWindow_->Attach(this);

    Centre(wxBOTH);
    SetShape(RoundedRegion(width, height, 5.4));
    Fit();
    return true;
}

SkRecoveryKindWindow *MainFrameIDeviceBackup::GetKindWindow()
{
    if (kindWindow_ || !panel_)
        return kindWindow_;
    const wxBitmap background = LoadSkinBitmap("image/base/bg2.png");
    const FaceRect kind = FaceAt("/face/kindwindow");
    kindWindow_ = new SkRecoveryKindWindow;
    kindWindow_->Create(CropPicture(background, kind.x, kind.y, kind.width, kind.height), panel_,
                        wxPoint(kind.x, kind.y), wxSize(kind.width, kind.height));
    kindWindow_->Hide();
    kindWindow_->Attach(listWindow_);
    return kindWindow_;
}

void MainFrameIDeviceBackup::OnNotify(PtnSubject *subject, intptr_t value)
{
    if (SkRecoveryKindWindow *kinds = GetKindWindow())
        kinds->OnNotify(subject, value);
}

wxRegion MainFrameIDeviceBackup::RoundedRegion(int width, int height, double radius)
{
    return RoundedWindowRegion(width, height, radius);
}

void MainFrameIDeviceBackup::SetupLocale(int language)
{
    delete locale_;
    locale_ = new wxLocale;
    {
        // Without the system locale of the language (often only C.UTF-8 is
        // installed) the toolkit logs a warning that would pop up a dialog;
        // the catalogue below still translates every text.
        wxLogNull quiet;
        locale_->Init(language, wxLOCALE_LOAD_DEFAULT);
    }
    wxTranslations *translations = wxTranslations::Get();
    if (!translations) {
        translations = new wxTranslations;
        wxTranslations::Set(translations);
    }
    translations->SetLanguage(static_cast<wxLanguage>(language));
    // The toolkit keeps every prefix it is given; one is enough for the run.
    static bool prefixAdded = false;
    if (!prefixAdded) {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(GetProgramFolder() + "/Language");
        prefixAdded = true;
    }
    wxLogNull quiet;
    translations->AddCatalog("language");
}

void MainFrameIDeviceBackup::OnLanguageChanged(wxCommandEvent &event)
{
    WriteLanguageSetting(event.GetInt());
    SetupLocale(event.GetInt());

    toolbar_->ApplyLabels();
    toolbar_->Refresh(true);
    toolbar_->Update();

    listWindow_->ApplyLanguage();
    listWindow_->Refresh(true);
    listWindow_->Update();

    if (kindWindow_) {
        kindWindow_->ApplyLanguage(false);
        kindWindow_->Refresh(true);
        kindWindow_->Update();
    }
}
