// Test entry for the screens: a real toolkit application on the (virtual)
// display, the staged theme and catalogues, and theme problems collected
// instead of shown as message boxes.
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "FaceDescription.h"
#include "GuiTestMain.h"
#include "ScreensFixture.h"
#include "SkinPicture.h"

int main(int argc, char **argv)
{
    return testsupport::RunTestsOnToolkit(
        argc, argv,
        [] {
            wxLog::SetLogLevel(wxLOG_Info);
            wxInitAllImageHandlers();
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            SetSkinFolder(RESTAVIO_STAGE_DIR);
            SetSkinReporter([](const wxString &message) { TestSkinProblems().push_back(message); });
            LoadFaceDescription(wxString(RESTAVIO_STAGE_DIR) + "/Themes/face.xml");
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString(RESTAVIO_STAGE_DIR) + "/Language");
        },
        [] { wxTranslations::Set(nullptr); });
}
