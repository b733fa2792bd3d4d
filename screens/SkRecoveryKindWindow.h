// The recovery screen: category tree with counts, one grid per category,
// the conversation view, progress, "Check All", "Back" and "Recover".
#ifndef SK_RECOVERY_KIND_WINDOW_H
#define SK_RECOVERY_KIND_WINDOW_H

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/treebase.h>

#include "ItemModel.h"
#include "SkKindMessageWindow.h"
#include "PtnObserver.h"
#include "PtnSubject.h"

class wxCheckBox;
class wxGauge;
class wxGrid;
class wxGridEvent;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;
class LvGrid;
class SkKindMessageWindow;
class SkTreeCtrl;
class SkWordButton;
struct ExportRequest;
struct ExportResult;
struct TaskRecord;

class SkRecoveryKindWindow : public wxControl, public PtnObserver, public PtnSubject {
public:
    SkRecoveryKindWindow() = default;
    ~SkRecoveryKindWindow() override;

    // Takes ownership of the background slice.
    bool Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos, const wxSize &size);
    void ApplyLanguage(bool resetCounts);
    // value: the address of the Device chosen on the backup list screen.
    void OnNotify(PtnSubject *subject, intptr_t value) override;

    void SetCategoryLabel(int kind, const wxString &name, int count);
    void ResetCategoryLabels();
    void RelabelLoadedCategories();
    // One background task has ended.
    void FinishPendingTask();

    // Category grids (KindGrids.cpp): tables that read the kind's items,
    // listed newest first where items have dates.
    LvGrid *CreateKindGrid(int kind);
    // Labels and widths of a text grid's columns, in the current language.
    void SetupColumns(int kind, wxGrid *grid);
    // Sorts a grid by a column; `forward`: the column's first order.
    void SortGrid(wxGrid *grid, int kind, int col, bool forward);
    void StartPhotoGrid(ItemList *items, wxGrid *grid);
    void ShowThumbnails(const wxString &range, const TaskRecord &record);
    void SetAllChecks(bool state);
    // The ticked items of the current grid, in the order it shows them.
    void CollectCheckedIndices(std::vector<int32_t> &indices) const;
    // Shows the current grid, its pane and its tick state.
    void ShowKindGrid();
    // Labels and values of every grid in the current language.
    void RelabelGrids();
    wxTextCtrl *GetDetails() const { return details_; }

    // For tests and the driver: what the screen shows.
    Device *GetDevice() const { return device_; }
    int GetPendingTasks() const { return pendingTasks_; }
    int GetTotalTasks() const { return totalTasks_; }
    SkWordButton *GetBackButton() const { return backButton_; }
    SkWordButton *GetRecoverButton() const { return recoverButton_; }
    wxGauge *GetGauge() const { return progress_; }
    wxCheckBox *GetCheckAll() const { return checkAll_; }
    SkTreeCtrl *GetTree() const { return tree_; }
    wxTreeItemId GetCategoryItem(int kind) const { return categoryItems_[kind]; }
    SkKindMessageWindow *GetConversation() const { return conversation_; }
    wxGrid *GetCurrentGrid() const { return currentGrid_; }
    int GetCurrentKind() const { return currentKind_; }
    // The line above the progress bar (what runs, what the scan found) and
    // the one under the grid (about the selected category).
    wxStaticText *GetStatusLine() const { return status_; }
    wxStaticText *GetNotice() const { return notice_; }
    wxStaticBitmap *GetNoticeIcon() const { return noticeIcon_; }
    // How long one pass of the event loop may spend on batches, and the clock
    // that measures it; tests give a clock that moves only when they move it.
    using PacedClock = std::function<std::chrono::steady_clock::time_point()>;
    void SetPacedSlice(std::chrono::milliseconds slice) { pacedSlice_ = slice; }
    void SetPacedClock(PacedClock clock) { pacedClock_ = std::move(clock); }

protected:
    // Start the tasks on detached worker threads; each takes its record.
    // Tests replace them to drive the screen without threads. A scan that
    // could not be started answers false and has sent nothing.
    virtual bool StartScan(TaskRecord *record);
    virtual void StartThumbnails(TaskRecord *record);
    virtual void StartExport(ExportRequest *request);
    // Counts a newly started background task.
    void CountNewTask();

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
    void OnIdle(wxIdleEvent &event);
    void OnTextCellSelected(wxGridEvent &event);
    void OnColumnSort(wxGridEvent &event);
    void OnRecoverButtonSize(wxSizeEvent &event);
    // Asks for the output folder; empty when the user cancels.
    virtual wxString ChooseOutputFolder();
    // Asks for the formats of an export of `kind`, starting from `*formats`
    // (ExportFormat bits); false when the user cancels.
    virtual bool ChooseFormats(int kind, unsigned *formats);
    // Says why a chosen folder cannot take the export (then asked again).
    virtual void TellFolderProblem(const wxString &message);
    // Tells the user what an export wrote, skipped and failed.
    virtual void ShowSummary(const ExportResult &result);
    // A warning the user confirms.
    virtual void Warn(const wxString &message);

private:
    void ShowProgress();
    // Hides the screen and gives the backup list back.
    void ReturnToList();
    // A category's label, colour and icon from what the device holds: still
    // being read, its count, empty, or with a problem.
    void ShowCategory(int kind);
    void ShowStatusLine();
    // The sentence about the category selected in the tree (noticeKind_).
    void ShowNotice();
    void PlaceNotice();
    // Runs `work` now, or after the work queued before it when this pass of
    // the event loop has already spent its slice (see pacedWork_).
    void RunPaced(std::function<void()> work);
    bool PacedPassSpent();
    // Runs every waiting batch at once, in order.
    void RunPacedWorkNow();
    void RunNextPacedWork();
    // "Check All" shows whether every item of the current grid is ticked.
    void ShowTickState();
    // Shows in the pane what the selected row of a text grid cannot.
    void ShowDetails(int kind, wxGrid *grid, int row);
    // Puts the thumbnails of a chat's pictures into its lines, in place of
    // their names.
    void AddChatPictures(const Sms &chat, std::vector<ChatLine> &lines);

    SkWordButton *backButton_ = nullptr;
    SkWordButton *recoverButton_ = nullptr;
    int pendingTasks_ = 0;
    int totalTasks_ = 0;
    wxGauge *progress_ = nullptr;
    wxCheckBox *checkAll_ = nullptr;
    wxBitmap *background_ = nullptr;
    SkTreeCtrl *tree_ = nullptr;
    Device *device_ = nullptr;
    int currentKind_ = 0;
    ItemList *currentItems_ = nullptr;
    wxTreeItemId categoryItems_[kKindCount];
    SkKindMessageWindow *conversation_ = nullptr;
    // Thumbnails of pictures sent in messages, by stored file; made when a
    // chat first shows them ("" entries: not a picture).
    std::map<wxString, std::unique_ptr<wxBitmap>> chatPictures_;
    wxRect gridRect_;
    wxGrid *currentGrid_ = nullptr;
    wxTextCtrl *details_ = nullptr;  // under the grids of kinds that have details
    wxStaticText *status_ = nullptr;
    wxStaticText *notice_ = nullptr;
    wxStaticBitmap *noticeIcon_ = nullptr;
    bool scanning_ = false;
    int exportsRunning_ = 0;
    int noticeKind_ = -1;  // the category selected in the tree, -1: none

    // Row and thumbnail batches arrive in floods: thousands of queued events
    // that the toolkit would handle in one pass, freezing the window for the
    // whole category. Each pass handles batches for a short slice of time; the
    // rest wait here, in order, for idle time, so the window repaints between.
    std::deque<std::function<void()>> pacedWork_;
    std::chrono::milliseconds pacedSlice_{25};  // short enough to feel live
    bool pacedPassOpen_ = false;
    std::chrono::steady_clock::time_point pacedPassStart_;
    PacedClock pacedClock_ = [] { return std::chrono::steady_clock::now(); };

    wxDECLARE_DYNAMIC_CLASS(SkRecoveryKindWindow);
    wxDECLARE_EVENT_TABLE();
};

#endif
