// The two small dialogs of an export: the formats to write (before the
// folder is chosen) and the summary of what was written (after the task).
#ifndef RESTAVIO_EXPORT_DIALOGS_H
#define RESTAVIO_EXPORT_DIALOGS_H

#include <vector>

#include <wx/string.h>

class wxWindow;
struct ExportSummary;

// Lets the user tick the formats that the categories `kinds` offer
// (Exporter.h's bits), starting from `*formats`. False when cancelled;
// otherwise `*formats` holds the choice (at least one format of each kind).
bool ChooseExportFormats(wxWindow *parent, const std::vector<int> &kinds, unsigned *formats);

// "12 of 14 items written to <folder>", each category's counts, the
// failures and skipped items with their reasons, an OK button and one that
// opens the folder.
void ShowExportSummary(wxWindow *parent, const ExportSummary &summary);

#endif
