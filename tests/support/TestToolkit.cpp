#include "TestToolkit.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Last: Xlib defines macros (Bool, Status, None) that clash with other headers.
#include <X11/Xlib.h>

namespace testsupport {

namespace {
class ToolkitApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A virtual display whose last client leaves starts over, and drops any
// connection that arrived meanwhile; with many short test programs on one
// display that happens now and then, and the toolkit does not try again.
// A connection of our own rides out such a restart by trying again, and held
// while the toolkit connects it keeps the display from restarting meanwhile.
class DisplayHold {
public:
    DisplayHold()
    {
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name)
            return;
        for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            display_ = XOpenDisplay(nullptr);
        }
    }
    ~DisplayHold()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    DisplayHold(const DisplayHold &) = delete;
    DisplayHold &operator=(const DisplayHold &) = delete;

private:
    Display *display_ = nullptr;
};
}  // namespace

bool StartToolkit(const char *programName)
{
    wxApp::SetInstance(new ToolkitApp);
    // Only the program name: the rest of the command line is not the toolkit's.
    int argc = 1;
    char *argv[] = {const_cast<char *>(programName), nullptr};
    bool started;
    {
        const DisplayHold hold;
        // The toolkit's own reason for failing to start goes to stderr, not
        // to a window that can never be shown.
        wxLog *previous = wxLog::SetActiveTarget(new wxLogStderr);
        started = wxEntryStart(argc, argv);
        delete wxLog::SetActiveTarget(previous);
    }
    if (!started) {
        std::fprintf(stderr, "the toolkit did not start (DISPLAY=%s): run this under xvfb-run\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return false;
    }
    wxTheApp->CallOnInit();
    return true;
}

void StopToolkit()
{
    wxTheApp->OnExit();
    wxEntryCleanup();
}

}  // namespace testsupport
