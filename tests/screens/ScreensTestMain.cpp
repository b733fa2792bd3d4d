// Test entry for the screens: a real toolkit application on the (virtual)
// display, the staged theme and catalogues, and theme problems collected
// instead of shown as message boxes.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <cstdio>

#include "FaceDescription.h"
#include "ScreensFixture.h"
#include "SkinPicture.h"

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))  // discovery at build time has no display
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char *wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "no display: run these tests under xvfb-run\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxLog::SetLogLevel(wxLOG_Info);
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    SetSkinFolder(RESTAVIO_STAGE_DIR);
    SetSkinReporter([](const wxString &message) { TestSkinProblems().push_back(message); });
    LoadFaceDescription(wxString(RESTAVIO_STAGE_DIR) + "/Themes/face.xml");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString(RESTAVIO_STAGE_DIR) + "/Language");
    const int result = RUN_ALL_TESTS();
    wxTranslations::Set(nullptr);
    wxEntryCleanup();
    return result;
}
