// The two small dialogs of an export: the formats to write (before the
// folder is chosen) and the summary of what was written (after the task).
#ifndef RESTAVIO_EXPORT_DIALOGS_H
#define RESTAVIO_EXPORT_DIALOGS_H

#include <wx/string.h>

class wxWindow;
struct ExportResult;

// Lets the user tick the formats of `kind` that apply (Exporter.h's bits),
// starting from `*formats`. False when cancelled; otherwise `*formats` holds
// the choice (at least one format of the kind).
bool ChooseExportFormats(wxWindow *parent, int kind, unsigned *formats);

// "12 of 14 items written to <folder>", the failures and skipped items with
// their reasons, an OK button and one that opens the folder.
void ShowExportSummary(wxWindow *parent, const ExportResult &result);

#endif
