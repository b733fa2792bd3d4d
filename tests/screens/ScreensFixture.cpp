// The screen tests' fixture: real sample backups, real library, tasks inline.
#include "ScreensFixture.h"

#include <cstdlib>

#include <wx/app.h>

#include "BackupBuilder.h"
#include "ExportRequest.h"
#include "FaceDescription.h"
#include "ModernContent.h"
#include "RecoveryService.h"
#include "SkTreeCtrl.h"
#include "SkinPicture.h"
#include "Tasks.h"
#include "ZV_IB.h"

// Puts a sample backup on disk, lists it through the recovery library and shows a recovery screen
// whose tasks run on the calling thread. A test makes a SampleDevices, then a KindScreen, and
// OpenKind hands a device to the screen. Events the tasks queue wait for Pump(). The service and
// the backup root variable are process-wide, so two SampleDevices must not live at once.
std::vector<wxString> &TestSkinProblems()
{
    static std::vector<wxString> problems;
    return problems;
}

// The record is deleted here when no task takes it, also on the false return, so the caller must
// not touch it afterwards.
bool InlineKindWindow::StartScan(TaskRecord *record)
{
    ++scansStarted;
    if (scanThreadFails) {
        delete record;
        return false;
    }
    if (runTasks)
        RunScanTask(record);
    else
        delete record;
    return true;
}

void InlineKindWindow::StartThumbnails(TaskRecord *record)
{
    ++thumbnailTasksStarted;
    if (runTasks)
        RunThumbnailTask(record);
    else
        delete record;
}

void InlineKindWindow::StartExport(ExportRequest *request)
{
    ++exportsStarted;
    if (runTasks)
        RunExportTask(request);
    else
        delete request;
}

void Pump()
{
    // Handlers may queue further events (row batches), and batches that wait
    // for idle time need idle events: run both until quiet.
    for (int round = 0; round < 10000; ++round) {
        // Idle work runs only once the event queue is empty; the round limit ends the loop even if
        // handlers keep queueing.
        if (wxTheApp->HasPendingEvents())
            wxTheApp->ProcessPendingEvents();
        else if (!wxTheApp->ProcessIdle())
            break;
    }
}

sample::ContentCounts NoContent()
{
    sample::ContentCounts counts;
    counts.calls = counts.contacts = counts.messages = counts.conversations = 0;
    counts.photos = counts.notes = counts.events = counts.reminders = counts.recordings = 0;
    counts.historyItems = counts.bookmarks = counts.attachments = 0;
    counts.numbersPerContact = 1;
    return counts;
}

SampleDevices::SampleDevices(const sample::ContentCounts &counts, bool demo, bool modern)
    : SampleDevices([&](sample::BackupBuilder &builder) {
          // `modern` matters only together with `demo`; with `demo` set the counts are ignored.
          if (demo && modern)
              sample::AddModernDemoContent(builder);
          else if (demo)
              sample::AddDemoContent(builder);
          else
              sample::AddLargeContent(builder, counts);
          builder.Write();
      })
{
}

SampleDevices::SampleDevices(const std::function<void(sample::BackupBuilder &)> &write)
{
    sample::BackupBuilder builder(root + "/0123456789abcdef0123456789abcdef01234567");
    write(builder);

    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);
    SetRecoveryService(CreateDataRecoveryService());
    devices = LoadBackupList();
}

SampleDevices::~SampleDevices()
{
    // The program keeps these for its whole run; a test gives them back.
    BackupEntry *list = devices.empty() ? nullptr : devices.front()->entry;
    for (Device *device : devices)
        delete device;
    if (DataRecoveryService *service = GetRecoveryService()) {
        // The list goes back before the service that frees it is itself freed; with no devices it
        // is null.
        service->FreeBackupList(list);
        FreeiDeviceBackupService(service);
        SetRecoveryService(nullptr);
    }
}

KindScreen::KindScreen()
{
    frame = new wxFrame(nullptr, wxID_ANY, "screens", wxDefaultPosition, wxSize(920, 660));
    const wxBitmap background = LoadSkinBitmap("image/base/bg2.png");
    const FaceRect at = *FindFaceRect("/face/kindwindow");
    screen = new InlineKindWindow;
    screen->Create(CropPicture(background, at.x, at.y, at.width, at.height), frame, wxPoint(at.x, at.y),
                   wxSize(at.width, at.height));
    screen->SetPacedClock([this] { return clockNow; });
    frame->Show();
}

KindScreen::~KindScreen()
{
    // Queued events reach the screen while it still exists. Destroy() only schedules a frame for
    // deletion, so the pump and idle pass after it let that happen before the next test.
    Pump();
    frame->Destroy();
    Pump();
    wxTheApp->ProcessIdle();
}

void KindScreen::Select(int kind)
{
    screen->GetTree()->SelectItem(screen->GetCategoryItem(kind));
}

void OpenKind(KindScreen &ks, Device *device, int kind)
{
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(device));
    Pump();
    // Selecting the item already selected would be no change, so another category goes first:
    // KindCallHistory is reached through KindNotes, the others through KindCallHistory.
    ks.Select(kind == KindCallHistory ? KindNotes : KindCallHistory);
    ks.Select(kind);
    Pump();
}
