// Starts the toolkit without running its main loop, then runs the tests.
#include "GuiTestMain.h"

#include <wx/app.h>

#include "SkinPicture.h"

namespace {

// A toolkit assertion is a test failure, not a dialog that blocks the run.
void FailOnAssert(const wxString &file, int line, const wxString &func, const wxString &cond, const wxString &msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion in " << func << ": " << cond << " " << msg;
}

}  // namespace

int main(int argc, char **argv)
{
    return testsupport::RunTestsOnToolkit(argc, argv, [] {
        wxSetAssertHandler(FailOnAssert);
        EnsureSkinHandlers();
        SetSkinFolder(RESTAVIO_STAGE_DIR);
    });
}
