// Large-backup figures of the real main window, driven in-process:
//   bench_screens [BACKUP_ROOT]
// Without a root it writes one with the builder (100,000 messages in 2,000
// conversations, 20,000 calls, 5,000 photos and the builder's other defaults).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "Allocator.h"
#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "DeviceContent.h"
#include "FaceDescription.h"
#include "LvGrid.h"
#include "MainFrameIDeviceBackup.h"
#include "SkRecoveryKindWindow.h"
#include "SkRecoveryListWindow.h"
#include "SkTreeCtrl.h"
#include "SkinPicture.h"
#include "TestToolkit.h"

namespace {

using bench::Clock;
using bench::Seconds;
using bench::StatusKilobytes;

double ResidentMegabytes()
{
    return StatusKilobytes("VmRSS:") / 1024.0;
}

// Runs the event loop until `done` holds; a 5 ms timer checks it and measures
// the longest gap between two of its ticks (a stall of the window thread).
struct Outcome {
    double seconds = 0;
    double longestStall = 0;
    bool finished = false;
};

Outcome RunUntil(const std::function<bool()> &done, double timeout = 600)
{
    Outcome outcome;
    wxGUIEventLoop loop;
    wxTimer timer;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        const Clock::time_point now = Clock::now();
        outcome.longestStall = std::max(outcome.longestStall, Seconds(now - last));
        last = now;
        if (done() || Seconds(now - start) > timeout) {
            outcome.finished = done();
            outcome.seconds = Seconds(now - start);
            loop.Exit();
        }
    });
    timer.Start(5);
    loop.Run();
    timer.Stop();
    return outcome;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string root;
    if (argc > 1) {
        root = argv[1];
    } else {
        root = (std::filesystem::temp_directory_path() / "bench-screens").string();
        std::filesystem::remove_all(root);
        sample::BackupBuilder builder(root + "/0123456789abcdef0123456789abcdef01234567");
        sample::ContentCounts counts;
        counts.photos = 5000;
        const Clock::time_point start = Clock::now();
        sample::AddLargeContent(builder, counts);
        builder.Write();
        std::printf("sample backup written in %.1f s\n", Seconds(Clock::now() - start));
    }
    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);

    KeepAllocatorPausesShort();  // as the program does at start-up
    if (!testsupport::StartToolkit(argv[0]))
        return 1;
    wxLog::SetLogLevel(wxLOG_Info);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    SetSkinFolder(RESTAVIO_STAGE_DIR);
    LoadFaceDescription(wxString(RESTAVIO_STAGE_DIR) + "/Themes/face.xml");

    auto *frame = new MainFrameIDeviceBackup;
    frame->Create(2000, "Restavio");
    wxTheApp->SetTopWindow(frame);
    frame->Show();

    SkRecoveryListWindow *list = frame->GetListWindow();
    SkRecoveryKindWindow *kinds = frame->GetKindWindow();
    Outcome listed = RunUntil([&] { return !list->GetDevices().empty(); }, 120);
    std::printf("backup list read:               %7.2f s\n", listed.seconds);
    if (!listed.finished)
        return 1;

    list->GetGrid()->SelectRow(0);
    wxCommandEvent scan(wxEVT_BUTTON, 0);
    list->GetEventHandler()->ProcessEvent(scan);
    Outcome scanned = RunUntil([&] { return kinds->GetPendingTasks() == 0; });
    std::printf("every category counted:         %7.2f s (longest stall %.3f s), %.0f MB resident\n",
                scanned.seconds, scanned.longestStall, ResidentMegabytes());

    Device *device = kinds->GetDevice();
    const char *names[] = {"call history", "contacts", "messages", "attachments", "notes",
                           "safari", "calendar", "reminders", "voice memos", "camera roll",
                           "photos"};
    // The first selection after none only gives the tree a selection.
    kinds->GetTree()->SelectItem(kinds->GetCategoryItem(KindPhotos));
    double allFilled = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const Clock::time_point start = Clock::now();
        kinds->GetTree()->SelectItem(kinds->GetCategoryItem(kind));
        wxGrid *grid = kinds->GetCurrentGrid();
        const size_t items = device->kindItems[kind] ? device->kindItems[kind]->size() : 0;
        const int rows = SkRecoveryKindWindow::IsPhotoKind(kind)
            ? static_cast<int>((items + 4) / 5) : static_cast<int>(items);
        Outcome first = RunUntil([&] { return items == 0 || grid->GetNumberRows() > 0; });
        Outcome all = RunUntil([&] {
            return grid->GetNumberRows() >= rows && kinds->GetPendingTasks() == 0;
        });
        const double total = Seconds(Clock::now() - start);
        allFilled += total;
        std::printf("%-14s %6zu items: first rows %6.3f s, all rows %7.2f s, longest stall %.3f s, %.0f MB\n",
                    names[kind], items, first.seconds, total,
                    std::max(first.longestStall, all.longestStall), ResidentMegabytes());
    }
    std::printf("every category filled:          %7.2f s after the scan\n", allFilled);
    std::printf("peak memory (VmHWM):            %7.1f MB\n", StatusKilobytes("VmHWM:") / 1024.0);
    std::fflush(stdout);
    std::_Exit(0);  // as the program does: no teardown of a large run
}
