// The reference for the program's start-up: the toolkit alone starts, shows
// an empty frame of the main window's size and stamps its first drawing the
// same way the program does (RESTAVIO_TRACE_STARTUP), then quits. What the
// program needs beyond this is its own start-up cost.
#include <cstdio>
#include <cstdlib>

#include <time.h>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

void Stamp(const char *step)
{
    struct timespec now, cpu;
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "restavio-startup %s %lld.%09ld %lld.%09ld\n", step, static_cast<long long>(now.tv_sec),
                 now.tv_nsec, static_cast<long long>(cpu.tv_sec), cpu.tv_nsec);
    std::fflush(stderr);
}

class BareApp : public wxApp {
public:
    bool OnInit() override
    {
        Stamp("toolkit-started");
        auto *frame = new wxFrame(nullptr, wxID_ANY, "Restavio", wxDefaultPosition, wxSize(800, 560));
        frame->Bind(wxEVT_PAINT, [this, frame](wxPaintEvent &event) {
            event.Skip();
            if (!drawn_) {
                drawn_ = true;
                CallAfter([] { Stamp("list-drawn"); });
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
    Stamp("main");
    setenv("GDK_GL", "disable", 0);  // as the program starts the toolkit
    return wxEntry(argc, argv);
}
