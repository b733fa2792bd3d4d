// What the status line says, from what the device holds and what runs.
#include "ScanStatus.h"

#include <wx/intl.h>

#include "CountText.h"
#include "KindTable.h"

ScanStatus ScanStatusOf(const Device *device, bool scanning, int exportsRunning, int pendingTasks)
{
    // One short line: the sentences that need room go beside "Check All".
    ScanStatus status;
    wxString &text = status.text;
    if (device && scanning) {
        int read = 0;
        size_t items = 0;
        int waiting = -1;
        // The kinds arrive in the scan's order: the first one missing is the
        // one the screen waits for.
        for (const Category *category : CategoriesInScanOrder()) {
            if (const ItemList *list = device->kindItems[category->kind]) {
                ++read;
                items += list->size();
            } else if (waiting < 0) {
                waiting = category->kind;
            }
        }
        const wxString found = wxString::Format(wxPLURAL("%s item", "%s items", items), CountText(items));
        // TRANSLATORS: "Reading Messages... (7 of 11 categories, 1,234 items)"
        text = wxString::Format(_("Reading %s... (%d of %d categories, %s)"), KindName(waiting), read, CategoryCount(),
                                found);
    } else if (exportsRunning > 0) {
        text = _("Exporting...");
    } else if (pendingTasks > 0) {
        text = _("Loading pictures...");
    } else if (device && device->Scanned()) {
        size_t items = 0;
        int incomplete = 0;
        for (int kind = 0; kind < CategoryCount(); ++kind) {
            if (device->kindItems[kind])
                items += device->kindItems[kind]->size();
            if (device->readProblems[kind] != ReadComplete)
                ++incomplete;
        }
        const wxString found = CountText(items);
        if (device->backupReadProblem != ReadComplete) {
            text = wxString::Format(wxPLURAL("%s item found, the backup may be incomplete.",
                                             "%s items found, the backup may be incomplete.", items),
                                    found);
        } else if (incomplete > 0) {
            const wxString part1 = wxString::Format(wxPLURAL("%s item found", "%s items found", items), found);
            const wxString part2 = wxString::Format(
                wxPLURAL("%d category incomplete.", "%d categories incomplete.", incomplete), incomplete);
            // TRANSLATORS: joins "830 items found" and "2 categories incomplete."
            text = wxString::Format(_("%s, %s"), part1, part2);
        } else {
            text = wxString::Format(wxPLURAL("Scan finished: %s item found.", "Scan finished: %s items found.", items),
                                    found);
        }
        status.warn = incomplete > 0 || device->backupReadProblem != ReadComplete;
    }
    return status;
}
