// Program entry: start-up in a fixed order, the crash report, shutdown.
#include "MainApp.h"

#include <cstdio>
#include <cstdlib>

#include <wx/datetime.h>
#include <wx/debugrpt.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "Allocator.h"
#include "BackupFolders.h"
#include "DomainOption.h"
#include "FaceDescription.h"
#include "MainFrameIDeviceBackup.h"
#include "Paths.h"
#include "SkinPicture.h"
#include "SkRecoveryListWindow.h"
#include "StartupTrace.h"
#include "ZVTempFolders.h"
#include "ZVTool.h"

namespace {

// The toolkit's standard build check, then the application object with
// fatal-signal handling switched on so that a crash reaches OnFatalException.
wxAppConsole *CreateMainApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Restavio");
    auto *app = new MainApp;
    wxHandleFatalExceptions(true);
    return app;
}

wxAppInitializer mainAppInitializer(CreateMainApp);

// Whether main switched the toolkit's OpenGL probe off for this start.
bool glProbeOff = false;

}  // namespace

MainApp &wxGetApp()
{
    return *static_cast<MainApp *>(wxApp::GetInstance());
}

bool MainApp::OnInit()
{
    TraceStartupStep("toolkit-started");
    // The toolkit read the setting while it started; programs started from
    // here (the file browser) get the environment as it was.
    if (glProbeOff)
        unsetenv("GDK_GL");
    KeepAllocatorPausesShort();
    // This run's copies of databases go however it ends (the library
    // removes those of ended runs).
    ZVPrepareTempCleanup();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();

    auto *options = new DomainOption(GetOptionFilePath());
    SetDomainOption(options);
    options->LoadOptions();

    SetSkinFolder(GetProgramFolder());
    LoadFaceDescription(GetProgramFolder() + "/Themes/face.xml");

    TraceStartupStep("theme-loaded");
    auto *frame = new MainFrameIDeviceBackup;
    frame->Create(2000, GetProductName());
    TraceStartupStep("window-built");
    TraceFirstFilledPaint(frame->GetListWindow());
    SetTopWindow(frame);
    frame->Show(true);
    TraceStartupStep("window-shown");
    return true;
}

int MainApp::OnExit()
{
    delete GetDomainOption();
    SetDomainOption(nullptr);
    return 0;
}

void MainApp::OnFatalException()
{
    auto *report = new wxDebugReportCompress;
    report->AddAll(wxDebugReport::Context_Exception);

    const wxString folder = report->GetDirectory();
    const wxString stampPath = folder + "/timestamp.my";
    if (FILE *stamp = ZVOpenFile(stampPath.utf8_str(), "w")) {
        const wxString now = wxDateTime::Now().FormatISOCombined(' ');
        std::fputs(now.utf8_str(), stamp);
        std::fclose(stamp);
    }
    report->SetCompressedFileDirectory(folder);
    report->AddFile("timestamp.my", "timestamp of this report");

    // TRANSLATORS: the folder path replaces %s and must stay on a line of its own
    wxString message = _("The program stopped because of an unexpected error.\nA crash report was saved in\n%s\nPlease "
                         "send us this report (the .zip file) by e-mail.");
    message.Replace("%s", folder);
    if (report->Process()) {
        wxMessageBox(message, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        OpenInFileBrowser(FolderBytes(folder));
        report->Reset();
    }
    delete report;
}

// The command line is not passed on: the program has no options, and only
// the executable's own path (which locates the program folder) is kept.
int main(int argc, char **argv)
{
    TraceStartupStep("main");
    // Nothing here draws with OpenGL, yet the toolkit probes for it when it
    // opens the display and so loads the GL driver (without a GPU driver, a
    // whole software renderer): a large share of the start. A choice the
    // user made in the environment stays.
    glProbeOff = std::getenv("GDK_GL") == nullptr && setenv("GDK_GL", "disable", 0) == 0;
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    int count = argc > 0 ? 1 : 0;
    return wxEntry(count, argv);
}
