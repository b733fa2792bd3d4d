// Start-up stamps on standard error, switched on by the environment.
#include "StartupTrace.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>

#include "LvGrid.h"
#include "SkRecoveryListWindow.h"
#include "StartupStamp.h"

namespace {

bool TracingOn()
{
    static const bool on = std::getenv("RESTAVIO_TRACE_STARTUP") != nullptr;
    return on;
}

// Watches paint events of the list's grid cells; the stamp is taken after
// the paint handler ran (the next idle), so the rows really were drawn.
class FilledPaintWatch : public wxEventFilter {
public:
    explicit FilledPaintWatch(SkRecoveryListWindow *list) : list_(list) { wxEvtHandler::AddFilter(this); }

    int FilterEvent(wxEvent &event) override
    {
        if (!done_ && event.GetEventType() == wxEVT_PAINT &&
            event.GetEventObject() == list_->GetGrid()->GetGridWindow() && !list_->GetDevices().empty()) {
            done_ = true;
            wxTheApp->CallAfter([this] {
                TraceStartupStep("list-drawn");
                wxEvtHandler::RemoveFilter(this);
                delete this;
            });
        }
        return Event_Skip;
    }

private:
    SkRecoveryListWindow *list_;
    bool done_ = false;
};

}  // namespace

void TraceStartupStep(const char *step)
{
    if (TracingOn())
        PrintStartupStamp(step);
}

void TraceFirstFilledPaint(SkRecoveryListWindow *list)
{
    if (TracingOn() && list)
        new FilledPaintWatch(list);
}
