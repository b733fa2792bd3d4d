#include "TestToolkit.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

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
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: run this under xvfb-run\n");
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
