// Test entry for the parts of the core that make bitmaps: a real toolkit
// application on the (virtual) display.
#include "TestSupport.h"

#include "GuiTestMain.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

int main(int argc, char **argv)
{
    return testsupport::RunTestsOnToolkit(
        argc, argv,
        [] {
            wxInitAllImageHandlers();
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
        },
        [] { WaitForTaskThreads(); });
}
