// Shared fixture of the screen tests: a sample backup written by the builder,
// listed and scanned through the real library, and a recovery screen whose
// tasks run on the test's own thread.
#ifndef SCREENS_FIXTURE_H
#define SCREENS_FIXTURE_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/string.h>

#include "BackupBuilder.h"
#include "DeviceContent.h"
#include "ItemModel.h"
#include "ExportResult.h"
#include "SkRecoveryKindWindow.h"
#include "TestFiles.h"

// Theme problems reported while the tests ran (no message boxes in tests).
std::vector<wxString> &TestSkinProblems();

// A recovery screen whose scan, thumbnail and export tasks run inline (their
// events are queued as usual and delivered by Pump()), or are only recorded.
class InlineKindWindow : public SkRecoveryKindWindow {
public:
    bool runTasks = true;
    int scansStarted = 0;
    int thumbnailTasksStarted = 0;
    int exportsStarted = 0;
    wxString outputFolder;  // what the folder chooser answers
    int folderQuestions = 0;
    bool acceptFormats = true;                                   // what the format dialog answers
    unsigned chosenFormats = ~0u;                                // ... and with which formats
    std::vector<ExportResult> summaries;                         // what the summary dialog was given in all
    std::vector<std::vector<ExportSummary::Part>> summaryParts;  // ... and by category
    std::vector<size_t> outOfSight;                              // ... and the ticked ones filtered away
    std::vector<std::vector<int>> formatQuestions;               // the categories the format dialog asked about
    std::vector<wxString> folderProblems;                        // what the folder check told
    bool refuseAfterFirst = false;                               // the chooser's second answer is "cancel"
    bool scanThreadFails = false;                                // StartScan acts as when no thread can be made
    std::vector<wxString> warnings;                              // other warnings the user was shown

    using SkRecoveryKindWindow::OnBack;
    using SkRecoveryKindWindow::OnCategorySelected;
    using SkRecoveryKindWindow::OnCheckAll;
    using SkRecoveryKindWindow::OnCheckEverything;
    using SkRecoveryKindWindow::OnRecover;

protected:
    bool StartScan(TaskRecord *record) override;
    void StartThumbnails(TaskRecord *record) override;
    void StartExport(ExportRequest *request) override;
    wxString ChooseOutputFolder() override
    {
        ++folderQuestions;
        return folderQuestions > 1 && refuseAfterFirst ? wxString() : outputFolder;
    }
    bool ChooseFormats(const std::vector<int> &kinds, unsigned *formats) override
    {
        formatQuestions.push_back(kinds);
        *formats = chosenFormats;
        return acceptFormats;
    }
    void ShowSummary(const ExportSummary &summary) override
    {
        summaries.push_back(summary.total);
        summaryParts.push_back(summary.parts);
        outOfSight.push_back(summary.outOfSight);
    }
    void TellFolderProblem(const wxString &message) override { folderProblems.push_back(message); }
    void TellNothingTicked(const wxString &message) override { warnings.push_back(message); }
    void Warn(const wxString &message) override { warnings.push_back(message); }
};

// Delivers every queued event (thread events, row batches, hand-overs).
void Pump();

// One sample backup with the given content, read through the library.
class SampleDevices {
public:
    // `demo`: the builder's demo content instead of `counts`; `modern`: that of a current device.
    explicit SampleDevices(const sample::ContentCounts &counts, bool demo = false, bool modern = false);
    // `write` fills the builder, writes the backup and may then alter it.
    explicit SampleDevices(const std::function<void(sample::BackupBuilder &)> &write);
    ~SampleDevices();
    Device *first() const { return devices.empty() ? nullptr : devices.front(); }

    testsupport::TempFolder folder{"screens"};
    std::string root = folder.dir();
    std::vector<Device *> devices;
};

// Counts with every category empty; tests set the ones they need.
sample::ContentCounts NoContent();

// A frame holding one recovery screen at the theme's place.
struct KindScreen {
    KindScreen();
    ~KindScreen();
    KindScreen(const KindScreen &) = delete;  // the screen's clock points here
    KindScreen &operator=(const KindScreen &) = delete;
    wxFrame *frame = nullptr;
    InlineKindWindow *screen = nullptr;

    // Selects a category as a user does: the tree's selection moves. Queued
    // work (row batches, scan events) is left for Pump().
    void Select(int kind);

    // The screen's pacing clock. It stands still until a test moves it, so no
    // pass runs out of time because the machine is busy.
    std::chrono::steady_clock::time_point clockNow;
    void AdvanceClock(std::chrono::milliseconds by) { clockNow += by; }
};

// Opens a category after the whole scan of `device` arrived, as a user does.
void OpenKind(KindScreen &ks, Device *device, int kind);

#endif
