// Start-up to a filled backup list on the demo backups, driven in-process:
//   bench_startup [RUNS]
// Writes the two demo backups (an older device's and a current one's), then
// for each run builds the main window as the program does and runs its event
// loop until the list shows both backups. The reference is the library's own
// listing of the same backups in the same run; the window's figure over it
// says what the window adds. The first run includes loading the theme and
// catalogues from a cold start of the process, as a user's start does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "Allocator.h"
#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "DeviceContent.h"
#include "FaceDescription.h"
#include "MainFrameIDeviceBackup.h"
#include "ModernContent.h"
#include "SkRecoveryListWindow.h"
#include "SkinPicture.h"
#include "TaskThread.h"
#include "TestToolkit.h"
#include "ZV_IB.h"

namespace {

using bench::Clock;

// Seconds between the process's start (as the kernel recorded it, in clock
// ticks since boot) and now: what loading the program's libraries took
// before main ran.
double SinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Fields after the name start at 3 (state); starttime is field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    fields >> ticks;
    struct timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(ticks) / double(sysconf(_SC_CLK_TCK));
}

using bench::Seconds;

// Runs the event loop until `done` holds (checked every millisecond).
bool RunUntil(const std::function<bool()> &done, double timeout = 60)
{
    wxGUIEventLoop loop;
    wxTimer timer;
    const Clock::time_point start = Clock::now();
    bool finished = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        if (done() || Seconds(start) > timeout) {
            finished = done();
            loop.Exit();
        }
    });
    timer.Start(1);
    loop.Run();
    timer.Stop();
    return finished;
}

}  // namespace

int main(int argc, char **argv)
{
    const double beforeMain = SinceProcessStart();
    const Clock::time_point processStart = Clock::now();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const std::string root = (std::filesystem::temp_directory_path() / "bench-startup").string();
    std::filesystem::remove_all(root);
    {
        sample::BackupBuilder older(root + "/0123456789abcdef0123456789abcdef01234567");
        sample::AddDemoContent(older);
        sample::BackupBuilder current(root + "/00008110-001A2B3C4D5E6F70");
        current.facts.deviceName = "Emma's iPhone 15";
        sample::AddModernDemoContent(current);
        if (!older.Write() || !current.Write())
            return 1;
    }
    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);
    // The program's own settings stay untouched: a private documents folder.
    const std::string home = root + "-home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    const double written = Seconds(processStart);

    KeepAllocatorPausesShort();
    setenv("GDK_GL", "disable", 0);  // as the program starts the toolkit
    const Clock::time_point toolkitStart = Clock::now();
    if (!testsupport::StartToolkit(argv[0]))
        return 1;
    wxLog::SetLogLevel(wxLOG_Info);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    SetSkinFolder(RESTAVIO_STAGE_DIR);
    LoadFaceDescription(wxString(RESTAVIO_STAGE_DIR) + "/Themes/face.xml");
    const double toolkit = Seconds(toolkitStart);

    std::printf("demo backups written in %.2f s; toolkit, theme and face description %.3f s\n", written, toolkit);
    double best = 1e9, bestReference = 1e9;
    for (int run = 0; run < runs; ++run) {
        // The reference: the library alone lists the same two backups.
        DataRecoveryService *service = CreateDataRecoveryService();
        const Clock::time_point listStart = Clock::now();
        BackupEntry *list = service->ListBackups();
        const double reference = Seconds(listStart);
        service->FreeBackupList(list);
        FreeiDeviceBackupService(service);

        const Clock::time_point start = Clock::now();
        auto *frame = new MainFrameIDeviceBackup;
        frame->Create(2000, "Restavio");
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        const double shown = Seconds(start);
        SkRecoveryListWindow *listWindow = frame->GetListWindow();
        const bool filled = RunUntil([&] { return !listWindow->IsBusy() && listWindow->GetDevices().size() == 2; });
        const double total = Seconds(start);
        std::printf("run %d: window shown %.3f s, list filled %.3f s%s; library listing alone %.3f s (ratio %.1f)\n",
                    run + 1, shown, total, filled ? "" : " (NOT FILLED)", reference,
                    reference > 0 ? total / reference : 0.0);
        if (run == 0)
            std::printf("first start: %.3f s to a filled list (%.3f s loading before main, %.3f s toolkit and "
                        "theme, %.3f s window and list)\n",
                        beforeMain + toolkit + total, beforeMain, toolkit, total);
        best = std::min(best, total);
        bestReference = std::min(bestReference, reference);
        frame->Destroy();
        RunUntil([] { return TaskThread::LiveCount() == 0; });
        wxTheApp->ProcessIdle();
    }
    std::printf("best: list filled %.3f s after the window was made; library listing %.3f s (ratio %.1f)\n", best,
                bestReference, bestReference > 0 ? best / bestReference : 0.0);
    std::fflush(stdout);
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(home);
    std::_Exit(0);
}
