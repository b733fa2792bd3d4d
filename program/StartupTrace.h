// Start-up timing for measurements: with RESTAVIO_TRACE_STARTUP set, the
// program prints a wall-clock stamp for each start-up step and for the first
// drawing of the filled backup list, so a script can time exec to the list.
#ifndef STARTUP_TRACE_H
#define STARTUP_TRACE_H

class SkRecoveryListWindow;

// Prints the stamp of StartupStamp.h for `step` when tracing is on; does
// nothing otherwise.
void TraceStartupStep(const char *step);

// Prints the step "list-drawn" once, after the list window's grid has been
// painted while holding at least one backup.
void TraceFirstFilledPaint(SkRecoveryListWindow *list);

#endif
