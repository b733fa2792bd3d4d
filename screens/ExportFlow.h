// The export of the ticked items of one category, as the recovery screen
// leads the user through it: the formats, then the output folder (asked
// again while it cannot take the export), then the task; and its summary
// when the task is done.
#ifndef EXPORT_FLOW_H
#define EXPORT_FLOW_H

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "ItemModel.h"

class wxWindow;
struct ExportRequest;
struct ExportResult;

// What the flow asks and tells the user. The recovery screen answers with
// its dialogs; tests answer for the user.
class ExportQuestions {
public:
    // The output folder; empty when the user cancels.
    virtual wxString ChooseOutputFolder() = 0;
    // The formats of an export of `kind`, starting from `*formats`
    // (ExportFormat bits); false when the user cancels.
    virtual bool ChooseFormats(int kind, unsigned *formats) = 0;
    // Why a chosen folder cannot take the export (then asked again).
    virtual void TellFolderProblem(const wxString &message) = 0;
    // What an export wrote, skipped and failed.
    virtual void ShowSummary(const ExportResult &result) = 0;

protected:
    ~ExportQuestions() = default;
};

class ExportFlow {
public:
    explicit ExportFlow(ExportQuestions &questions) : questions_(questions) {}

    // The request for the items `selected` of `kind` (indices into `items`,
    // in writing order) of `device`, once the user has chosen the formats
    // and the folder; it counts as running from then on. Null when nothing
    // is ticked (the user is told) or the user cancels.
    std::unique_ptr<ExportRequest> Ask(Device *device, int kind, ItemList *items, std::vector<int32_t> selected);
    // An export has ended: it no longer runs.
    void Ended();
    // Tells what the export did; a null result is an export that stopped
    // before it was done, never silence.
    void Report(const ExportResult *result);
    int Running() const { return running_; }

private:
    ExportQuestions &questions_;
    int running_ = 0;
};

// The dialogs that answer the questions by default.
// The output folder chooser; empty when cancelled.
wxString AskOutputFolder(wxWindow *parent);
// The format dialog, when `kind` has more than one format to offer.
bool AskExportFormats(wxWindow *parent, int kind, unsigned *formats);

#endif
