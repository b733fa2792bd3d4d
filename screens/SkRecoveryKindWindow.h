// The recovery screen: the owner of its parts (the category pane, the grid
// area, the conversation view, the export flow and the pacing of batches),
// with the scan, the progress line, "Back" and "Recover".
#ifndef SK_RECOVERY_KIND_WINDOW_H
#define SK_RECOVERY_KIND_WINDOW_H

#include <chrono>
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/treebase.h>

#include "ConversationPane.h"
#include "FaceStretch.h"
#include "ExportFlow.h"
#include "ItemModel.h"
#include "KindGridArea.h"
#include "KindTreePane.h"
#include "PtnObserver.h"
#include "PtnSubject.h"
#include "SearchBar.h"
#include "SearchResults.h"
#include "WorkPacer.h"

class wxCheckBox;
class wxGauge;
class wxGrid;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;
class SkKindMessageWindow;
class SkTreeCtrl;
class SkWordButton;
struct ExportRequest;
struct ExportResult;
struct TaskRecord;

class SkRecoveryKindWindow : public wxControl, public PtnObserver, public PtnSubject, protected ExportQuestions {
public:
    SkRecoveryKindWindow() = default;
    ~SkRecoveryKindWindow() override;

    // Takes ownership of the background slice.
    bool Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos, const wxSize &size);
    // Takes ownership of the background slice of `rect`; every part goes
    // where `stretch` puts the theme's places.
    void LayOut(wxBitmap *background, const wxRect &rect, const FaceStretch &stretch);
    void ApplyLanguage(bool resetCounts);
    // value: the address of the Device chosen on the backup list screen.
    void OnNotify(PtnSubject *subject, intptr_t value) override;

    void SetAllChecks(bool state) { grids_.SetAllChecks(state); }
    // Ticks or clears every item of every category, as "Check All
    // Categories" does.
    void SetEveryCheck(bool state);
    // The ticked items of the current grid, in the order it shows them.
    void CollectCheckedIndices(std::vector<int32_t> &indices) const { grids_.CollectCheckedIndices(indices); }
    wxTextCtrl *GetDetails() const { return grids_.Details(); }

    // For tests and the driver: what the screen shows.
    Device *GetDevice() const { return device_; }
    int GetPendingTasks() const { return pendingTasks_; }
    int GetTotalTasks() const { return totalTasks_; }
    SkWordButton *GetBackButton() const { return backButton_; }
    SkWordButton *GetRecoverButton() const { return recoverButton_; }
    wxGauge *GetGauge() const { return progress_; }
    wxCheckBox *GetCheckAll() const { return grids_.CheckAll(); }
    wxCheckBox *GetCheckEverything() const { return tree_.CheckEverything(); }
    SkTreeCtrl *GetTree() const { return tree_.Tree(); }
    wxTreeItemId GetCategoryItem(int kind) const { return tree_.Item(kind); }
    SkKindMessageWindow *GetConversation() const { return conversation_.View(); }
    const SearchBar &GetSearchBar() const { return search_; }
    SearchResultsDialog *GetSearchDialog() const { return searchDialog_; }
    // Searches the whole backup (Ctrl+F), for `text` when given.
    void OpenSearch(const wxString &text = wxString());
    // Shows a match in its category: its row chosen, a message in its
    // conversation, scrolled to and marked.
    void ShowSearchHit(const SearchHit &hit);
    wxGrid *GetCurrentGrid() const { return grids_.Current(); }
    int GetCurrentKind() const { return grids_.CurrentKind(); }
    // The line above the progress bar (what runs, what the scan found) and
    // the one under the grid (about the selected category).
    wxStaticText *GetStatusLine() const { return status_; }
    wxStaticText *GetNotice() const { return tree_.Notice(); }
    // The sentence in the right pane when it shows no list.
    wxStaticText *GetHint() const { return hint_; }
    wxStaticBitmap *GetNoticeIcon() const { return tree_.NoticeIcon(); }
    // How long one pass of the event loop may spend on batches, and the clock
    // that measures it (see WorkPacer).
    using PacedClock = WorkPacer::Clock;
    void SetPacedSlice(std::chrono::milliseconds slice) { pacer_.SetSlice(slice); }
    void SetPacedClock(PacedClock clock) { pacer_.SetClock(std::move(clock)); }

protected:
    // Start the tasks on detached worker threads; each takes its record.
    // Tests replace them to drive the screen without threads. A scan that
    // could not be started answers false and has sent nothing.
    virtual bool StartScan(TaskRecord *record);
    virtual void StartThumbnails(TaskRecord *record);
    virtual void StartExport(ExportRequest *request);

    void OnPaint(wxPaintEvent &event);
    void OnBack(wxCommandEvent &event);
    void OnRecover(wxCommandEvent &event);
    void OnKindLoaded(wxThreadEvent &event);
    void OnScanProblems(wxThreadEvent &event);
    void OnThumbnailBatch(wxThreadEvent &event);
    void OnExportDone(wxThreadEvent &event);
    void OnTaskFinished(wxThreadEvent &event);
    void OnCategorySelected(wxTreeEvent &event);
    void OnCheckAll(wxCommandEvent &event);
    void OnCheckEverything(wxCommandEvent &event);
    void OnIdle(wxIdleEvent &event);
    void OnRecoverButtonSize(wxSizeEvent &event);
    // The export's questions, answered with the dialogs (see ExportQuestions).
    wxString ChooseOutputFolder() override;
    bool ChooseFormats(const std::vector<int> &kinds, unsigned *formats) override;
    void TellFolderProblem(const wxString &message) override;
    void TellNothingTicked(const wxString &message) override;
    void ShowSummary(const ExportSummary &summary) override;
    // A warning the user confirms.
    virtual void Warn(const wxString &message);

private:
    // Counts a newly started background task, and one that has ended.
    void CountNewTask();
    void FinishPendingTask();
    void ShowProgress();
    void ShowStatusLine();
    // The labels of the categories the device holds.
    void RelabelLoadedCategories();
    // The sentence under the tree and the one in the right pane.
    void ShowNotices();
    // One category's label, with its ticked count.
    void ShowCategory(int kind);
    // Ticks changed in `kind`: its label and "Check All Categories".
    void ShowTicks(int kind);
    // The gauge, its line and the buttons along the bottom, Recover at the right end.
    void PlaceBottomRow();
    // Starts the export of the next ticked category, or ends the export.
    void ExportNextPart();
    // Hides the screen and gives the backup list back.
    void ReturnToList();
    // Starts decoding the thumbnails of a photo grid just made.
    void StartPhotoGrid(ItemList *items, wxGrid *grid);

    KindTreePane tree_;
    SearchBar search_;
    KindGridArea grids_;
    SearchResultsDialog *searchDialog_ = nullptr;  // made when first asked for
    // Conversations cut to the date range for the running Recover.
    std::vector<ItemListOwner> rangedLists_;
    ConversationPane conversation_;
    ExportFlow exports_{*this};
    WorkPacer pacer_;

    SkWordButton *backButton_ = nullptr;
    SkWordButton *recoverButton_ = nullptr;
    wxGauge *progress_ = nullptr;
    wxStaticText *status_ = nullptr;
    wxStaticText *hint_ = nullptr;
    wxBitmap *background_ = nullptr;
    FaceStretch stretch_;
    Device *device_ = nullptr;
    bool scanning_ = false;
    int pendingTasks_ = 0;
    int totalTasks_ = 0;

    wxDECLARE_DYNAMIC_CLASS(SkRecoveryKindWindow);
    wxDECLARE_EVENT_TABLE();
};

#endif
