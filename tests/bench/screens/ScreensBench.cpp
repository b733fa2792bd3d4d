// Large-backup figures of the real main window, driven in-process:
//   bench_screens [--records N] [--format mbdb|db] [NAME=N,...] [BACKUP_ROOT]
// Without a root it writes one with the builder (100,000 messages in 2,000
// conversations, 20,000 calls, 5,000 photos and the builder's other defaults;
// NAME=N as make-sample-backup --large changes them, --records pads the
// manifest). Every figure says how long the window thread was blocked.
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
#include "KindTable.h"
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
    long records = 0;
    bool db = false;
    sample::ContentCounts counts;
    counts.photos = 5000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0 && i + 1 < argc)
            records = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc)
            db = std::strcmp(argv[++i], "db") == 0;
        else if (std::strchr(argv[i], '=') && sample::ParseContentCounts(argv[i], counts))
            continue;
        else
            root = argv[i];
    }
    const bool generated = root.empty();
    if (generated) {
        root = (std::filesystem::temp_directory_path() / "bench-screens").string();
        std::filesystem::remove_all(root);
        sample::BackupBuilder builder(root + "/0123456789abcdef0123456789abcdef01234567");
        if (db)
            builder.format = sample::BackupBuilder::ManifestFormat::Db;
        const Clock::time_point start = Clock::now();
        sample::AddLargeContent(builder, counts);
        sample::PadManifest(builder, records);
        builder.Write();
        std::printf("sample backup written in %.1f s: %d messages, %zu manifest records\n",
                    Seconds(Clock::now() - start), counts.messages, builder.entries().size());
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
    // The list is read on the first idle pass of the window thread: a stall
    // as long as the listing means the window was blocked all along.
    std::printf("backup list read:               %7.2f s, window blocked for %.2f s of it (longest stall)%s\n",
                listed.seconds, listed.longestStall,
                listed.longestStall > 0.8 * listed.seconds && listed.seconds > 0.05 ? " - blocked throughout" : "");
    const double listedMb = ResidentMegabytes();
    if (!listed.finished)
        return 1;

    list->GetGrid()->SelectRow(0);
    wxCommandEvent scan(wxEVT_BUTTON, 0);
    list->GetEventHandler()->ProcessEvent(scan);
    Outcome scanned = RunUntil([&] { return kinds->GetPendingTasks() == 0; });
    const double scannedMb = ResidentMegabytes();
    std::printf("every category counted:         %7.2f s (longest stall %.3f s), %.0f MB resident\n", scanned.seconds,
                scanned.longestStall, scannedMb);

    Device *device = kinds->GetDevice();
    const char *names[] = {"call history", "contacts",  "messages",    "attachments", "notes", "safari",
                           "calendar",     "reminders", "voice memos", "camera roll", "photos"};
    // The first selection after none only gives the tree a selection.
    kinds->GetTree()->SelectItem(kinds->GetCategoryItem(KindPhotos));
    double allFilled = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const Clock::time_point start = Clock::now();
        kinds->GetTree()->SelectItem(kinds->GetCategoryItem(kind));
        wxGrid *grid = kinds->GetCurrentGrid();
        const size_t items = device->kindItems[kind] ? device->kindItems[kind]->size() : 0;
        const int rows = IsPictureKind(kind) ? static_cast<int>((items + 4) / 5) : static_cast<int>(items);
        Outcome first = RunUntil([&] { return items == 0 || grid->GetNumberRows() > 0; });
        Outcome all = RunUntil([&] { return grid->GetNumberRows() >= rows && kinds->GetPendingTasks() == 0; });
        const double total = Seconds(Clock::now() - start);
        allFilled += total;
        std::printf("%-14s %6zu items: first rows %6.3f s, all rows %7.2f s, longest stall %.3f s, %.0f MB\n",
                    names[kind], items, first.seconds, total, std::max(first.longestStall, all.longestStall),
                    ResidentMegabytes());
    }
    std::printf("every category filled:          %7.2f s after the scan\n", allFilled);
    const double filledMb = ResidentMegabytes();
    std::printf("peak memory (VmHWM):            %7.1f MB\n", StatusKilobytes("VmHWM:") / 1024.0);
    // Messages are listed by conversation; the count is the generated one.
    const size_t messages = generated ? size_t(counts.messages) : 0;
    if (messages > 0)
        std::printf("program memory after the scan:  %7.1f MB resident (%.0f bytes per message over the list), "
                    "%.1f MB with every grid filled\n",
                    scannedMb, (scannedMb - listedMb) * 1048576.0 / double(messages), filledMb);
    std::fflush(stdout);
    std::_Exit(0);  // as the program does: no teardown of a large run
}
