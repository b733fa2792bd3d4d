// The backup list screen on real sample backups: the list arrives from the
// listing task while the screen shows it is looking, the first row starts
// selected, Enter, double-click and "Start Scan" hand the backup on, added
// and missing folders, the empty list, a backup that vanished, and what
// tells backups of one device apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <wx/activityindicator.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "BackupBuilder.h"
#include "BackupFolders.h"
#include "DeviceBackup.h"
#include "FaceDescription.h"
#include "LvGrid.h"
#include "Paths.h"
#include "RecoveryService.h"
#include "ScreensFixture.h"
#include "SkPdfItemGridCellRenderer.h"
#include "SkRecoveryListWindow.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "ZV_IB.h"

namespace fs = std::filesystem;

namespace {

// A list screen whose listing runs when the test says, and whose questions
// the test answers.
class TestListWindow : public SkRecoveryListWindow {
public:
    std::vector<ListingRequest *> pending;  // started, not yet run
    std::vector<wxString> told;
    std::vector<wxString> asked;
    bool answer = false;
    wxString chosenFolder;
    // The backup dialog's part: given the default folder, the folder of the
    // completed backup.
    std::function<std::string(const std::string &)> makeBackup;
    std::vector<std::string> backupOffered;  // the default folders the dialog was opened with

    // Runs the waiting listings; their results arrive as queued events.
    void RunListings()
    {
        while (!pending.empty()) {
            ListingRequest *request = pending.front();
            pending.erase(pending.begin());
            RunListingTask(request);
            Pump();
        }
    }

    using SkRecoveryListWindow::OnGridKey;
    using SkRecoveryListWindow::ShowSpinnerIfStillLooking;

    bool SpinnerShown() const
    {
        for (wxWindow *child : GetChildren())
            if (dynamic_cast<wxActivityIndicator *>(child))
                return child->IsShown();
        return false;
    }

protected:
    void StartListing(ListingRequest *request) override { pending.push_back(request); }
    wxString ChooseFolder() override { return chosenFolder; }
    std::string MakeDeviceBackup(const std::string &defaultFolder) override
    {
        backupOffered.push_back(defaultFolder);
        return makeBackup ? makeBackup(defaultFolder) : std::string();
    }
    void Tell(const wxString &message) override { told.push_back(message); }
    bool AskYesNo(const wxString &message) override
    {
        asked.push_back(message);
        return answer;
    }
};

// Records the devices handed on.
struct Receiver : PtnObserver {
    std::vector<Device *> received;
    void OnNotify(PtnSubject *, intptr_t value) override { received.push_back(reinterpret_cast<Device *>(value)); }
};

class ListScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRecoveryService(CreateDataRecoveryService());
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(900, 640));
        frame->Show();
    }
    // The screen starts listing as it is made: backups and remembered
    // folders are written before.
    void Make()
    {
        const wxBitmap background = LoadSkinBitmap("image/base/bg.png");
        const FaceRect at = *FindFaceRect("/face/listwindow");
        screen = new TestListWindow;
        screen->SetFoldersFile(foldersFile);
        screen->Create(CropPicture(background, at.x, at.y, at.width, at.height), frame, wxPoint(at.x, at.y),
                       wxSize(at.width, at.height));
        screen->Attach(&receiver);
    }
    void TearDown() override
    {
        if (screen)
            screen->RunListings();
        frame->Destroy();
        Pump();
        FreeiDeviceBackupService(GetRecoveryService());
        SetRecoveryService(nullptr);
    }
    void Backup(const std::string &folder, const std::string &name)
    {
        sample::BackupBuilder builder(folder);
        builder.facts.deviceName = name;
        builder.AddFile("MediaDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "jpeg bytes");
        ASSERT_TRUE(builder.Write());
    }
    // Lists as at start-up: the task started with the screen, then its result.
    void Start()
    {
        Make();
        Pump();
        screen->RunListings();
    }
    void Click(SkWordButton *button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        screen->GetEventHandler()->ProcessEvent(click);
    }
    void PressEnter()
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_RETURN;
        screen->OnGridKey(key);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (Device *d : screen->GetDevices())
            names.push_back(d->name.utf8_string());
        return names;
    }

    testsupport::TempFolder tmp{"list-screen"};
    testsupport::ScopedEnv root{"RESTAVIO_BACKUP_ROOT", (tmp.path() + "root").c_str()};
    wxString foldersFile = wxString::FromUTF8(tmp.path() + "backup-folders.txt");
    wxFrame *frame = nullptr;
    TestListWindow *screen = nullptr;
    Receiver receiver;
};

}  // namespace

TEST_F(ListScreen, ShowsItIsLookingUntilTheListArrivesThenSelectsTheFirstRow)
{
    Backup(tmp.path() + "root/A", "Ann");
    Backup(tmp.path() + "root/B", "Ben");
    Make();
    Pump();  // the listing started with the screen; it has not answered yet
    ASSERT_EQ(screen->pending.size(), 1u);
    EXPECT_TRUE(screen->IsBusy());
    EXPECT_FALSE(screen->GetGrid()->IsShown());
    // The card says it is looking at once; the spinner joins if it takes a while.
    EXPECT_FALSE(screen->SpinnerShown());
    screen->ShowSpinnerIfStillLooking();
    EXPECT_TRUE(screen->SpinnerShown());
    EXPECT_FALSE(screen->GetScanButton()->IsEnabled());
    EXPECT_FALSE(screen->GetAddButton()->IsEnabled());
    // Pressing while it looks does nothing and says nothing.
    Click(screen->GetScanButton());
    EXPECT_TRUE(screen->told.empty());

    screen->RunListings();
    EXPECT_FALSE(screen->IsBusy());
    EXPECT_FALSE(screen->SpinnerShown());
    screen->ShowSpinnerIfStillLooking();  // a late timer shows nothing once the list is there
    EXPECT_FALSE(screen->SpinnerShown());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Ben"}));
    EXPECT_TRUE(screen->GetGrid()->IsShown());
    EXPECT_EQ(screen->GetGrid()->GetNumberRows(), 2);
    const wxArrayInt selected = screen->GetGrid()->GetSelectedRowsAll();
    ASSERT_FALSE(selected.empty());
    for (int row : selected)
        EXPECT_EQ(row, 0);
    EXPECT_TRUE(screen->GetScanButton()->IsEnabled());
}

TEST_F(ListScreen, EnterDoubleClickAndTheButtonHandOnTheRowsBackup)
{
    Backup(tmp.path() + "root/A", "Ann");
    Backup(tmp.path() + "root/B", "Ben");
    Start();
    ASSERT_EQ(screen->GetDevices().size(), 2u);
    Device *ann = screen->GetDevices()[0];
    Device *ben = screen->GetDevices()[1];

    PressEnter();  // on the row selected at the start
    ASSERT_EQ(receiver.received, (std::vector<Device *>{ann}));
    EXPECT_FALSE(screen->IsShown());

    // Back from the recovery screen: the list is read again, the device
    // (and what was scanned of it) is the same.
    screen->OnNotify(nullptr, 0);
    screen->RunListings();
    EXPECT_TRUE(screen->IsShown());
    EXPECT_EQ(screen->GetDevices(), (std::vector<Device *>{ann, ben}));

    wxGridEvent doubleClick(screen->GetGrid()->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, screen->GetGrid(), 1, 1);
    screen->GetGrid()->GetEventHandler()->ProcessEvent(doubleClick);
    EXPECT_EQ(receiver.received, (std::vector<Device *>{ann, ben}));

    screen->OnNotify(nullptr, 0);
    screen->RunListings();
    screen->GetGrid()->SelectRow(1);
    Click(screen->GetScanButton());
    EXPECT_EQ(receiver.received, (std::vector<Device *>{ann, ben, ben}));
    EXPECT_TRUE(screen->told.empty());
}

TEST_F(ListScreen, StartScanWithNothingSelectedSaysWhatToDo)
{
    Backup(tmp.path() + "root/A", "Ann");
    Start();
    screen->GetGrid()->ClearSelection();
    Click(screen->GetScanButton());
    EXPECT_TRUE(receiver.received.empty());
    ASSERT_EQ(screen->told.size(), 1u);
    EXPECT_TRUE(screen->told[0].Contains("Select a backup")) << screen->told[0].utf8_string();
}

TEST_F(ListScreen, WithNoBackupItSaysSoNamesTheFoldersAndOffersToAddOne)
{
    fs::create_directories(tmp.path() + "root");
    ASSERT_TRUE(RememberBackupFolder(tmp.path() + "elsewhere", foldersFile));  // gone meanwhile
    Start();
    EXPECT_TRUE(screen->GetDevices().empty());
    EXPECT_FALSE(screen->GetGrid()->IsShown());
    EXPECT_FALSE(screen->GetScanButton()->IsShown());
    EXPECT_TRUE(screen->GetAddButton()->IsShown() && screen->GetAddButton()->IsEnabled());
    ASSERT_EQ(screen->GetSearchedFolders().size(), 2u);
    EXPECT_EQ(screen->GetSearchedFolders()[0].path, tmp.path() + "root/");
    EXPECT_TRUE(screen->GetSearchedFolders()[1].missing);
    // The offered button stands inside the list's area, under the text.
    const wxRect area = screen->GetGrid()->GetRect();
    EXPECT_TRUE(area.Contains(screen->GetAddButton()->GetRect())) << screen->GetAddButton()->GetPosition().y;

    // The user adds the folder with the backup; it is remembered and listed.
    Backup(tmp.path() + "mine/00008110-001A", "Emma");
    screen->chosenFolder = wxString::FromUTF8(tmp.path() + "mine");
    Click(screen->GetAddButton());
    screen->RunListings();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Emma"}));
    EXPECT_TRUE(screen->GetGrid()->IsShown());
    EXPECT_EQ(ReadBackupFolders(foldersFile), (std::vector<std::string>{tmp.path() + "elsewhere", tmp.path() + "mine"}));
    EXPECT_TRUE(screen->told.empty());
}

// The device tools run as stand-ins; the backup they make is listed at once.
TEST_F(ListScreen, MakeABackupListsTheNewBackupOrSaysWhichPackageIsMissing)
{
    fs::create_directories(tmp.path() + "root");
    Start();
    SkWordButton *make = screen->GetBackupButton();
    ASSERT_TRUE(make->IsShown() && make->IsEnabled());
    // Beside "Add backup folder…", inside the list's area, under the text.
    EXPECT_TRUE(screen->GetGrid()->GetRect().Contains(make->GetRect()));
    EXPECT_FALSE(make->GetRect().Intersects(screen->GetAddButton()->GetRect()));

    {
        testsupport::ScopedEnv path("PATH", tmp.dir().c_str());
        Click(make);
        ASSERT_EQ(screen->told.size(), 1u);
        EXPECT_TRUE(screen->told[0].Contains("libimobiledevice-utils")) << screen->told[0].utf8_string();
        EXPECT_TRUE(screen->backupOffered.empty());
    }

    testsupport::ScopedEnv path("PATH", (std::string(RESTAVIO_DEVICE_STANDINS) + ":" + std::getenv("PATH")).c_str());
    testsupport::ScopedEnv maker("DEVICE_STANDIN_MAKER", RESTAVIO_SAMPLE_MAKER);
    std::string into;  // "" for the folder offered
    screen->makeBackup = [&](const std::string &offered) {
        const std::string folder = into.empty() ? offered : into;
        DeviceBackupRun run("00008030-001A2B3C4D5E802E", folder);
        return run.Run(nullptr) == DeviceBackupOutcome::Done ? folder : std::string();
    };
    Click(make);
    screen->RunListings();
    EXPECT_EQ(screen->backupOffered, (std::vector<std::string>{tmp.path() + "root/"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Anna's Phone"}));
    EXPECT_TRUE(ReadBackupFolders(foldersFile).empty());  // the default folder is searched anyway

    // Into a folder of the user's own: remembered, so that it is listed from now on.
    into = tmp.path() + "usb";
    fs::remove_all(tmp.path() + "root/00008030-001A2B3C4D5E802E");
    Click(make);
    screen->RunListings();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Anna's Phone"}));
    EXPECT_EQ(ReadBackupFolders(foldersFile), (std::vector<std::string>{tmp.path() + "usb"}));
    EXPECT_EQ(screen->told.size(), 1u);
}

TEST_F(ListScreen, AnAddedFolderWithoutABackupIsToldAndNotKept)
{
    Backup(tmp.path() + "root/A", "Ann");
    Start();
    fs::create_directories(tmp.path() + "photos");
    screen->chosenFolder = wxString::FromUTF8(tmp.path() + "photos");
    Click(screen->GetAddButton());
    screen->RunListings();
    ASSERT_EQ(screen->told.size(), 1u);
    EXPECT_TRUE(screen->told[0].Contains("No backup was found")) << screen->told[0].utf8_string();
    EXPECT_TRUE(ReadBackupFolders(foldersFile).empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann"}));
}

TEST_F(ListScreen, AMissingRememberedFolderHasARowAndCanBeRemoved)
{
    Backup(tmp.path() + "root/A", "Ann");
    const std::string gone = tmp.path() + "usb-drive/backups";
    ASSERT_TRUE(RememberBackupFolder(gone, foldersFile));
    Start();
    ASSERT_EQ(screen->GetGrid()->GetNumberRows(), 2);
    EXPECT_EQ(screen->GetMissingFolders(), (std::vector<std::string>{gone}));
    EXPECT_TRUE(screen->GetGrid()->GetCellValue(1, 0).Contains(wxString::FromUTF8(gone)));

    screen->GetGrid()->SelectRow(1);
    screen->answer = false;  // keep it: the drive may come back
    Click(screen->GetScanButton());
    EXPECT_EQ(screen->asked.size(), 1u);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_EQ(ReadBackupFolders(foldersFile), (std::vector<std::string>{gone}));

    screen->answer = true;
    Click(screen->GetScanButton());
    screen->RunListings();
    EXPECT_TRUE(ReadBackupFolders(foldersFile).empty());
    EXPECT_EQ(screen->GetGrid()->GetNumberRows(), 1);
}

TEST_F(ListScreen, ABackupThatVanishedIsReportedAndTheListReadAgain)
{
    Backup(tmp.path() + "root/A", "Ann");
    Backup(tmp.path() + "root/B", "Ben");
    Start();
    ASSERT_EQ(screen->GetDevices().size(), 2u);
    fs::remove_all(tmp.path() + "root/A");

    Click(screen->GetScanButton());  // row 0 is selected: the vanished one
    EXPECT_TRUE(receiver.received.empty());
    ASSERT_EQ(screen->told.size(), 1u);
    EXPECT_TRUE(screen->told[0].Contains("This backup can no longer be read")) << screen->told[0];
    screen->RunListings();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ben"}));
}

TEST_F(ListScreen, AskingAgainWhileBusyListsOnceMoreAfterwards)
{
    Backup(tmp.path() + "root/A", "Ann");
    Make();
    Pump();
    ASSERT_EQ(screen->pending.size(), 1u);
    screen->FillList();  // e.g. back from the recovery screen at once
    EXPECT_EQ(screen->pending.size(), 1u);
    Backup(tmp.path() + "root/B", "Ben");  // arrives between the two
    screen->RunListings();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Ben"}));
    EXPECT_FALSE(screen->IsBusy());
}

namespace {

// The bytes of the files under a folder, as a file manager sums them.
uint64_t FilesBytes(const std::string &folder)
{
    uint64_t total = 0;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

int ColumnNamed(const LvGrid &grid, const wxString &label)
{
    for (int col = 0; col < grid.GetNumberCols(); ++col)
        if (grid.GetColLabelValue(col) == label)
            return col;
    return -1;
}

}  // namespace

TEST_F(ListScreen, BackupsOfOneDeviceDifferByVersionSizeAndFolder)
{
    struct Case {
        const char *folder;
        std::optional<std::string> version;
        size_t photoBytes;
        bool encrypted;
    };
    const Case cases[] = {
        {"A", std::string("17.4.1"), 10, false},
        {"B", std::string("16.7.2"), 300000, true},
        {"C", std::nullopt, 10, false},  // an Info.plist without a version
    };
    for (const Case &c : cases) {
        sample::BackupBuilder builder(tmp.path() + "root/" + c.folder);
        builder.facts.deviceName = "Ann";
        builder.facts.productVersion = c.version;
        builder.facts.isEncrypted = c.encrypted;
        builder.AddFile("MediaDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", std::string(c.photoBytes, 'j'));
        ASSERT_TRUE(builder.Write());
    }
    Start();
    LvGrid &grid = *screen->GetGrid();
    ASSERT_EQ(grid.GetNumberRows(), 3);
    const int version = ColumnNamed(grid, "Version");
    const int size = ColumnNamed(grid, "Size");
    ASSERT_GE(version, 0);
    ASSERT_GE(size, 0);
    for (int row = 0; row < 3; ++row) {
        const Case &c = cases[row];
        const std::string folder = tmp.path() + "root/" + c.folder;
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(grid.GetCellValue(row, version), wxString::FromUTF8(c.version.value_or("")));
        EXPECT_EQ(grid.GetCellValue(row, size), SizeText(FilesBytes(folder)));
        EXPECT_EQ(screen->RowTip(row), wxString::FromUTF8(folder + "/"));
        // Only the encrypted backup shows a picture, the padlock.
        wxGridCellRenderer *renderer = grid.GetCellRenderer(row, 0);
        auto *name = dynamic_cast<SkPdfItemGridCellRenderer *>(renderer);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->iconKind, c.encrypted ? 1 : 2);
        renderer->DecRef();
    }
    EXPECT_NE(grid.GetCellValue(0, size), grid.GetCellValue(1, size));
    EXPECT_EQ(screen->RowTip(3), wxString());
}

TEST_F(ListScreen, TheButtonsShareTheirLineWithoutOverlapInEveryLanguage)
{
    Backup(tmp.path() + "root/A", "Ann");
    Start();
    for (wxLanguage language : {wxLANGUAGE_ENGLISH, wxLANGUAGE_GERMAN, wxLANGUAGE_FRENCH, wxLANGUAGE_JAPANESE}) {
        auto *translations = new wxTranslations;
        translations->SetLanguage(language);
        ASSERT_TRUE(language == wxLANGUAGE_ENGLISH || translations->AddCatalog("language"));
        wxTranslations::Set(translations);
        screen->ApplyLanguage();
        const wxRect add = screen->GetAddButton()->GetRect();
        const wxRect backup = screen->GetBackupButton()->GetRect();
        const wxRect scan = screen->GetScanButton()->GetRect();
        SCOPED_TRACE(screen->GetScanButton()->GetLabel().utf8_string());
        EXPECT_LT(add.GetRight(), backup.GetLeft());
        EXPECT_LT(backup.GetRight(), scan.GetLeft());
        EXPECT_EQ(add.y, scan.y);
        EXPECT_EQ(backup.y, scan.y);
        EXPECT_LE(scan.GetRight(), screen->GetClientSize().GetWidth());
    }
    wxTranslations::Set(nullptr);
}
