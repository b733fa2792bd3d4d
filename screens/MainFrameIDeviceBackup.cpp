// Builds the main window from the theme and keeps the locale and the
// library binding for the life of the process.
#include "MainFrameIDeviceBackup.h"

#include <algorithm>
#include <memory>

#include <wx/bmpbndl.h>
#include <wx/custombgwin.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/region.h>
#include <wx/translation.h>

#include "FaceStretch.h"
#include "RecoveryService.h"
#include "SizeGrip.h"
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
    background_ = background;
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

    grip_ = new SizeGrip;
    grip_->Create(panel);
    // A screen shown comes to the top; the grip goes over it again.
    listWindow_->Bind(wxEVT_SHOW, &MainFrameIDeviceBackup::OnScreenShown, this);

    SetShape(RoundedRegion(width, height, 5.4));
    Fit();
    // The theme's size is the least; the window grows from there.
    SetMinSize(wxSize(width, height));
    Bind(wxEVT_SIZE, &MainFrameIDeviceBackup::OnSize, this);
    WindowPlacement placement;
    if (ReadWindowPlacement(placement))
        Place(placement);
    else
        Centre(wxBOTH);
    LayOut();
    return true;
}

SkRecoveryKindWindow *MainFrameIDeviceBackup::GetKindWindow()
{
    if (kindWindow_ || !panel_)
        return kindWindow_;
    kindBackground_ = LoadSkinBitmap("image/base/bg2.png");
    const FaceRect kind = FaceAt("/face/kindwindow");
    kindWindow_ = new SkRecoveryKindWindow;
    kindWindow_->Create(CropPicture(kindBackground_, kind.x, kind.y, kind.width, kind.height), panel_,
                        wxPoint(kind.x, kind.y), wxSize(kind.width, kind.height));
    kindWindow_->Hide();
    kindWindow_->Attach(listWindow_);
    kindWindow_->Bind(wxEVT_SHOW, &MainFrameIDeviceBackup::OnScreenShown, this);
    laidOutAt_ = wxSize();
    LayOut();
    return kindWindow_;
}

void MainFrameIDeviceBackup::OnScreenShown(wxShowEvent &event)
{
    event.Skip();
    if (grip_ && event.IsShown())
        grip_->Raise();
}

void MainFrameIDeviceBackup::OnSize(wxSizeEvent &event)
{
    event.Skip();
    LayOut();
    // A size the window manager (or another program) gave is not the one
    // the toolkit last asked for, and windows made later would be laid out
    // for that one: ask for the given size once more.
    if (!settling_) {
        settling_ = true;
        CallAfter([this] {
            const wxSize size = GetSize();
            SetSize(size.x, size.y + 1);
            SetSize(size);
            settling_ = false;
        });
    }
}

void MainFrameIDeviceBackup::LayOut()
{
    const wxSize size = GetClientSize();
    if (!panel_ || !background_.IsOk() || size == laidOutAt_)
        return;
    laidOutAt_ = size;
    const wxSize design = background_.GetSize();
    const wxSize grow(std::max(0, size.x - design.x), std::max(0, size.y - design.y));
    const FaceStretch stretch(wxPoint(design.x / 2, design.y / 2), grow);
    const wxBitmap background = StretchByMiddle(background_, design + grow);
    panel_->SetSize(wxRect(wxPoint(0, 0), design + grow));
    static_cast<BackgroundPanel *>(panel_)->SetBackgroundBitmap(background);

    const FaceRect title = FaceAt("/face/titlewindow");
    titleWindow_->LayOut(CropPicture(background, title.x, title.y, design.x + grow.x - title.x, title.height));
    const wxRect tool = stretch.Place(FaceAt("/face/toolwindow"));
    toolbar_->LayOut(CropPicture(background, tool.x, tool.y, tool.width, tool.height));
    const FaceRect listAt = FaceAt("/face/listwindow");
    const wxRect list = stretch.Place(listAt);
    listWindow_->LayOut(CropPicture(background, list.x, list.y, list.width, list.height), list,
                        stretch.Within(wxPoint(listAt.x, listAt.y)));
    if (kindWindow_ && kindBackground_.IsOk()) {
        const wxBitmap kindBackground = StretchByMiddle(kindBackground_, design + grow);
        const FaceRect kindAt = FaceAt("/face/kindwindow");
        const wxRect kind = stretch.Place(kindAt);
        kindWindow_->LayOut(CropPicture(kindBackground, kind.x, kind.y, kind.width, kind.height), kind,
                            stretch.Within(wxPoint(kindAt.x, kindAt.y)));
    }
    // A maximized window has no corner to drag.
    grip_->Place(background);
    grip_->Show(!IsMaximized());
    SetShape(IsMaximized() ? wxRegion(wxRect(size)) : RoundedRegion(size.x, size.y, 5.4));
    panel_->Refresh(false);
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
