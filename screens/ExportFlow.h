// The export of every ticked item, as the recovery screen leads the user
// through it: the formats, then the output folder (asked again while it
// cannot take the export), then one task per ticked category in turn; and
// the summary of all of them when the last is done.
#ifndef EXPORT_FLOW_H
#define EXPORT_FLOW_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "ExportSummary.h"
#include "ItemModel.h"

class wxWindow;
struct ExportRequest;

// The ticked items of one category.
struct TickedItems {
    int kind = -1;
    ItemList *items = nullptr;
    std::vector<int32_t> selected;  // indices into items, in writing order
};

// What the flow asks and tells the user. The recovery screen answers with
// its dialogs; tests answer for the user.
class ExportQuestions {
public:
    // The output folder; empty when the user cancels.
    virtual wxString ChooseOutputFolder() = 0;
    // The formats of an export of `kinds`, starting from `*formats`
    // (ExportFormat bits); false when the user cancels.
    virtual bool ChooseFormats(const std::vector<int> &kinds, unsigned *formats) = 0;
    // Why a chosen folder cannot take the export (then asked again).
    virtual void TellFolderProblem(const wxString &message) = 0;
    // That nothing anywhere is ticked, so there is nothing to export.
    virtual void TellNothingTicked(const wxString &message) = 0;
    // What an export wrote, skipped and failed.
    virtual void ShowSummary(const ExportSummary &summary) = 0;

protected:
    ~ExportQuestions() = default;
};

class ExportFlow {
public:
    explicit ExportFlow(ExportQuestions &questions) : questions_(questions) {}
    ~ExportFlow();
    ExportFlow(const ExportFlow &) = delete;
    ExportFlow &operator=(const ExportFlow &) = delete;

    // Asks the user about exporting `ticked` of `device` (categories with
    // nothing ticked are left out): the formats, then the folder. True when
    // the export is to start: it runs from then on and Next() hands out its
    // requests. False when nothing is ticked anywhere (the user is told),
    // the user cancels or an export already runs.
    bool Ask(Device *device, std::vector<TickedItems> ticked);
    // The request of the next category (attachments before the messages
    // that link them); null when every one has been handed out.
    std::unique_ptr<ExportRequest> Next();
    // The request handed out last has ended; a null result is one that
    // stopped before it was done, counted as failed.
    void PartDone(const ExportResult *result);
    // Every part has ended: the export no longer runs. Report() then tells
    // the user what it did.
    void Ended();
    void Report();
    // Of the export that Ask() started, how many ticked items the list's
    // filter hid: the summary says they were written too.
    void SetOutOfSight(size_t count) { summary_.outOfSight = count; }
    int Running() const { return running_ ? 1 : 0; }

private:
    ExportQuestions &questions_;
    bool running_ = false;
    Device *device_ = nullptr;
    std::vector<TickedItems> queue_;  // the parts still to hand out, the next last
    TickedItems current_;             // the part handed out last
    std::string folder_;
    unsigned formats_ = 0;
    int64_t exportTime_ = 0;
    // Shared by the parts so that no attachment is copied twice; a worker
    // may still hold it when the screen goes (see the destructor).
    std::unique_ptr<std::map<std::string, std::string>> copied_;
    ExportSummary summary_;
};

// The dialogs that answer the questions by default.
// The output folder chooser; empty when cancelled.
wxString AskOutputFolder(wxWindow *parent);
// The format dialog, when the categories `kinds` have more than one format
// between them to offer.
bool AskExportFormats(wxWindow *parent, const std::vector<int> &kinds, unsigned *formats);
// The formats a category is written in when `chosen` were picked: a
// category of one format always has it.
unsigned FormatsForKind(int kind, unsigned chosen);

#endif
