// The reference for the program's start-up: the toolkit alone starts, shows
// an empty frame of the main window's size and stamps its first drawing the
// same way the program does (RESTAVIO_TRACE_STARTUP), then quits. What the
// program needs beyond this is its own start-up cost.
#include <cstdlib>

#include <wx/app.h>
#include <wx/frame.h>

#include "StartupStamp.h"

namespace {

class BareApp : public wxApp {
public:
    bool OnInit() override
    {
        PrintStartupStamp("toolkit-started");
        auto *frame = new wxFrame(nullptr, wxID_ANY, "Restavio", wxDefaultPosition, wxSize(800, 560));
        frame->Bind(wxEVT_PAINT, [this, frame](wxPaintEvent &event) {
            event.Skip();
            if (!drawn_) {
                drawn_ = true;
                CallAfter([] { PrintStartupStamp("list-drawn"); });
            }
        });
        frame->Show();
        return true;
    }

private:
    bool drawn_ = false;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BareApp);

int main(int argc, char **argv)
{
    PrintStartupStamp("main");
    setenv("GDK_GL", "disable", 0);  // as the program starts the toolkit
    return wxEntry(argc, argv);
}
