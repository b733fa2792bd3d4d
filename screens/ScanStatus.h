// The line above the recovery screen's progress bar: what runs, or what the
// scan found.
#ifndef SCAN_STATUS_H
#define SCAN_STATUS_H

#include <wx/string.h>

#include "ItemModel.h"

struct ScanStatus {
    wxString text;  // one short line; empty when there is nothing to say
    bool warn = false;
};

// `scanning`: the scan of `device` runs; `exportsRunning` and `pendingTasks`:
// exports and other tasks under way.
ScanStatus ScanStatusOf(const Device *device, bool scanning, int exportsRunning, int pendingTasks);

#endif
