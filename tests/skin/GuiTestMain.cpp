// Starts the toolkit without running its main loop, then runs the tests.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include "SkinPicture.h"

namespace {

// A toolkit assertion is a test failure, not a dialog that blocks the run.
void FailOnAssert(const wxString &file, int line, const wxString &func, const wxString &cond, const wxString &msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion in " << func << ": " << cond << " " << msg;
}

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing needs no display (test discovery runs the binary that way).
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "the toolkit could not start (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    wxTheApp->CallOnInit();
    EnsureSkinHandlers();
    SetSkinFolder(RESTAVIO_STAGE_DIR);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
