// The application object: start-up order, crash report and shutdown.
#ifndef MAIN_APP_H
#define MAIN_APP_H

#include <wx/app.h>

class MainApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    // Writes a compressed crash report, tells the user where it is and opens
    // that folder in the file browser.
    void OnFatalException() override;
};

wxDECLARE_APP(MainApp);

#endif
