#include "TestToolkit.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {
class ToolkitApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

bool StartToolkit(const char *programName)
{
    wxApp::SetInstance(new ToolkitApp);
    // Only the program name: the rest of the command line is not the toolkit's.
    int argc = 1;
    char *argv[] = {const_cast<char *>(programName), nullptr};
    // The toolkit's own reason for failing to start goes to stderr, not to
    // a window that can never be shown.
    wxLog *previous = wxLog::SetActiveTarget(new wxLogStderr);
    const bool started = wxEntryStart(argc, argv);
    delete wxLog::SetActiveTarget(previous);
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
