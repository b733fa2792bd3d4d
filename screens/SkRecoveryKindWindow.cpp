// The recovery screen: its parts put together, the scan of the chosen
// backup, the counting of tasks, category selection, Back and Recover.
#include "SkRecoveryKindWindow.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "BigButton.h"
#include "Events.h"
#include "ExportDialogs.h"
#include "ExportRequest.h"
#include "ExportResult.h"
#include "FaceValues.h"
#include "ItemGridTable.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "Paths.h"
#include "ScanStatus.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "Tasks.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkRecoveryKindWindow, wxControl);

namespace {
// The event table finds the controls by these ids. The tree has to carry kTreeId for its
// selections to reach OnCategorySelected.
enum { kBackId = 0, kRecoverId = 1, kTreeId = 2, kCheckAllId = 3, kCheckEverythingId = 4 };
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SkRecoveryKindWindow, wxControl)
    EVT_PAINT(SkRecoveryKindWindow::OnPaint)
    EVT_BUTTON(kBackId, SkRecoveryKindWindow::OnBack)
    EVT_BUTTON(kRecoverId, SkRecoveryKindWindow::OnRecover)
    EVT_THREAD(TASK_THUMBNAILS_READY, SkRecoveryKindWindow::OnThumbnailBatch)
    EVT_THREAD(TASK_SCAN_PROBLEMS, SkRecoveryKindWindow::OnScanProblems)
    EVT_THREAD(TASK_THUMBNAILS_DONE, SkRecoveryKindWindow::OnTaskFinished)
    EVT_THREAD(TASK_EXPORT_DONE, SkRecoveryKindWindow::OnExportDone)
    EVT_TREE_SEL_CHANGED(kTreeId, SkRecoveryKindWindow::OnCategorySelected)
    EVT_CHECKBOX(kCheckAllId, SkRecoveryKindWindow::OnCheckAll)
    EVT_CHECKBOX(kCheckEverythingId, SkRecoveryKindWindow::OnCheckEverything)
    EVT_IDLE(SkRecoveryKindWindow::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

SkRecoveryKindWindow::~SkRecoveryKindWindow()
{
    // The window owns the bitmap that Create or LayOut was given last.
    delete background_;
}

bool SkRecoveryKindWindow::Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos, const wxSize &size)
{
    device_ = nullptr;
    // Taken over before the window exists, so the destructor frees it even when creation fails
    // below.
    background_ = background;
    // The system then leaves the background alone, and OnPaint draws the whole picture without
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, 1, pos, size, wxBORDER_NONE, wxDefaultValidator, wxControlNameStr))
        return false;
    // One thread event per category from the scan task, its id the RecoveryKind.
    Bind(wxEVT_THREAD, &SkRecoveryKindWindow::OnKindLoaded, this, TASK_KIND_FIRST, TASK_KIND_END - 1);

    // The parts in the order of their windows (the order of keyboard focus).
    tree_.Create(this, kCheckEverythingId);
    const FaceRect searchAt = FaceAt("/face/kindwindow/search");
    search_.Create(this, wxRect(searchAt.x, searchAt.y, searchAt.width, searchAt.height),
                   // The chat on show may hold messages the new range leaves out.
                   [this] { conversation_.Clear(); });
    // Enter in the filter field searches the whole backup for its text.
    search_.Field()->Bind(wxEVT_SEARCH, [this](wxCommandEvent &) { OpenSearch(search_.Field()->GetValue()); });
    // Keys pressed in the child controls pass here first. The modifiers must be Ctrl alone, so
    // Ctrl+Shift+F goes on to the control, as does Ctrl+F while no device is chosen.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent &event) {
        if (event.GetKeyCode() == 'F' && event.GetModifiers() == wxMOD_CONTROL && device_) {
            OpenSearch();
            return;
        }
        event.Skip();
    });
    KindGridArea::Hooks hooks;
    hooks.startThumbnails = [this](ItemList *items, wxGrid *grid) { StartPhotoGrid(items, grid); };
    // The range is read at the moment of the click, so the chat is cut to the days set then and
    // not to those at creation.
    hooks.chatChosen = [this](const Category &screen, int, const ZvBase *item) {
        conversation_.ShowChat(screen, item, device_, search_.Range());
    };
    hooks.ticksChanged = [this](int kind) { ShowTicks(kind); };
    grids_.Create(this, kCheckAllId, std::move(hooks));
    const FaceRect grid = FaceAt("/face/kindwindow/grid");
    conversation_.Create(this, wxRect(grid.x, grid.y, grid.width, grid.height));

    const FaceRect gauge = FaceAt("/face/kindwindow/gauge");
    progress_ = new wxGauge(this, wxID_ANY, 100, wxPoint(gauge.x, gauge.y), wxSize(gauge.width, gauge.height),
                            wxGA_HORIZONTAL | wxBORDER_NONE);
    // In words what the bar counts, right above it (it follows the bar's width).
    const int statusHeight = FaceAt("/face/kindwindow/gauge/status-line").height;
    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(gauge.x, gauge.y - statusHeight - 2),
                               wxSize(gauge.width, statusHeight), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    status_->SetForegroundColour(FaceColourAt("/face/kindwindow/text-colour"));
    // In the middle of the right pane when it shows no list.
    hint_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    hint_->SetBackgroundColour(*wxWHITE);
    hint_->SetForegroundColour(FaceColourAt("/face/kindwindow/secondary-colour"));
    hint_->Hide();

    const FaceRect backAt = FaceAt("/face/kindwindow/back-button");
    const FaceRect recoverAt = FaceAt("/face/kindwindow/recover-button");
    // Only Recover reports its size: the whole bottom row is placed from its right end, so one
    // handler serves both buttons.
    auto makeButton = [&](int id, const FaceRect &at, bool connectSize) {
        auto *button = new SkWordButton;
        button->Create(this, id, wxPoint(at.x, at.y));
        if (connectSize)
            button->Bind(wxEVT_SIZE, &SkRecoveryKindWindow::OnRecoverButtonSize, this);
        DressBigButton(*button, *background_);
        return button;
    };
    backButton_ = makeButton(kBackId, backAt, false);
    recoverButton_ = makeButton(kRecoverId, recoverAt, true);

    // Needs all the parts made above. There is no device yet, so the tree is reset rather than
    // relabelled.
    ApplyLanguage(true);
    return true;
}

void SkRecoveryKindWindow::LayOut(wxBitmap *background, const wxRect &rect, const FaceStretch &stretch)
{
    // The new bitmap must be another one than the current, which is gone after this line.
    delete background_;
    background_ = background;
    // Kept because ApplyLanguage and ShowNotices place parts by it later, outside a resize.
    stretch_ = stretch;
    SetSize(rect);
    tree_.Place(stretch_.Place(FaceAt("/face/kindwindow/treectrl")));
    const wxRect room = stretch_.Place(FaceAt("/face/kindwindow/grid"));
    search_.Place(stretch_.Place(FaceAt("/face/kindwindow/search")));
    grids_.Place(room);
    conversation_.Place(room);
    const wxRect gauge = stretch_.Place(FaceAt("/face/kindwindow/gauge"));
    progress_->Move(gauge.x, gauge.y);
    status_->Move(gauge.x, gauge.y - status_->GetSize().y - 2);
    const int buttonsY = stretch_.Place(FaceAt("/face/kindwindow/recover-button")).y;
    // Only the height changes here; PlaceBottomRow sets the horizontal places from the widths of
    // the buttons.
    backButton_->Move(backButton_->GetPosition().x, buttonsY);
    recoverButton_->Move(recoverButton_->GetPosition().x, buttonsY);
    // The buttons draw on a piece of the window's picture, so they need the new one before they
    // are repainted.
    backButton_->SetParentBackground(*background_);
    backButton_->Refresh(false);
    recoverButton_->SetParentBackground(*background_);
    recoverButton_->Refresh(false);
    PlaceBottomRow();
    ShowNotices();
    Refresh(false);
}

void SkRecoveryKindWindow::OnRecoverButtonSize(wxSizeEvent &event)
{
    event.Skip();
    PlaceBottomRow();
}

void SkRecoveryKindWindow::PlaceBottomRow()
{
    // A size event can come while Create is still making the buttons; the row is placed once all
    // are there.
    if (!recoverButton_ || !backButton_ || !progress_)
        return;
    // Placed from right to left with gaps of 10. In a window 900 wide, a Recover of 120 goes to
    // 770 and a Back of 100 to 660; a gauge starting at 20 is then 630 wide. In a narrow window
    // the gauge shrinks to 0 but not below.
    const int width = GetClientSize().GetWidth();
    const int recoverX = width - recoverButton_->GetSize().GetWidth() - 10;
    recoverButton_->Move(recoverX, recoverButton_->GetPosition().y);
    const int backX = recoverX - backButton_->GetSize().GetWidth() - 10;
    backButton_->Move(backX, backButton_->GetPosition().y);
    const wxRect gauge = progress_->GetRect();
    progress_->SetSize(gauge.x, gauge.y, std::max(0, backX - gauge.x - 10), gauge.height);
    if (status_)
        status_->SetSize(gauge.x, status_->GetPosition().y, std::max(0, backX - gauge.x - 10),
                         status_->GetSize().GetHeight());
}

void SkRecoveryKindWindow::ApplyLanguage(bool resetCounts)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetPointSize(FaceFontSize("/face/base-button/big-button-crop/font"));
    // Back gets its label first: if the label changes Recover's size, PlaceBottomRow runs at once
    // and should find Back at its new width.
    backButton_->SetLabel(_("Back"), font);
    recoverButton_->SetLabel(_("Recover"), font);

    tree_.Place(stretch_.Place(FaceAt("/face/kindwindow/treectrl")));
    grids_.ApplyLanguage();
    search_.ApplyLanguage();
    if (searchDialog_)
        searchDialog_->ApplyLanguage();

    // With resetCounts the tree starts over, as when the window is created; a change of language
    // alone must keep the counts.
    if (resetCounts) {
        tree_.Reset();
    } else {
        // The labels come from what the device holds, so nothing is lost.
        for (int kind = 0; kind < CategoryCount(); ++kind)
            ShowCategory(kind);
    }
    ShowStatusLine();
    ShowNotices();
}

void SkRecoveryKindWindow::RelabelLoadedCategories()
{
    if (!device_)
        return;
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        if (device_->kindItems[kind])
            ShowCategory(kind);
    }
    // -1 stands for no single category: only the box for everything is brought up to date.
    ShowTicks(-1);
}

void SkRecoveryKindWindow::ShowNotices()
{
    tree_.ShowNotice(device_, scanning_);
    const wxString hint = tree_.Hint(device_, scanning_);
    // A list on show takes the place of the hint, so callers that open or close a grid call
    // ShowNotices afterwards.
    const bool listShown = grids_.Current() && grids_.Current()->IsShown();
    if (hint_->GetLabel() != hint) {
        hint_->SetLabel(hint);
        // Lines break at a third of the window's width but not under 200 pixels: 900 gives 300,
        // while 450 gives 200 instead of 150.
        hint_->Wrap(std::max(200, hint_->GetParent()->GetClientSize().x / 3));
    }
    const wxRect room = stretch_.Place(FaceAt("/face/kindwindow/grid"));
    const wxSize size = hint_->GetBestSize();
    // Half of the free space goes on each side: in a room 600 wide starting at 250, a hint 200
    // wide starts at 450.
    hint_->SetSize(room.x + (room.width - size.x) / 2, room.y + (room.height - size.y) / 2, size.x, size.y);
    hint_->Show(!hint.empty() && !listShown);
}

void SkRecoveryKindWindow::ShowCategory(int kind)
{
    tree_.ShowCategory(kind, device_, scanning_, grids_.TickedCount(kind));
}

void SkRecoveryKindWindow::ShowTicks(int kind)
{
    if (kind >= 0 && kind < CategoryCount())
        ShowCategory(kind);
    wxCheckBox *box = tree_.CheckEverything();
    // The box can be used once at least one category read so far has items. Without a device the
    // loop does not run and the box is disabled.
    bool any = false;
    for (int k = 0; device_ && k < CategoryCount(); ++k)
        any = any || (device_->kindItems[k] && !device_->kindItems[k]->empty());
    box->Enable(any);
    box->SetValue(grids_.EverythingTicked());
}

void SkRecoveryKindWindow::SetEveryCheck(bool state)
{
    // Rows still waiting their turn to be added are part of their category.
    pacer_.RunAll();
    grids_.SetEveryCheck(state);
    // Only after the ticks are set, because ShowCategory takes the count for each label from the
    // grids.
    for (int kind = 0; kind < CategoryCount(); ++kind)
        if (device_ && device_->kindItems[kind])
            ShowCategory(kind);
    ShowTicks(-1);
}

void SkRecoveryKindWindow::OnCheckEverything(wxCommandEvent &)
{
    SetEveryCheck(tree_.CheckEverything()->GetValue());
}

void SkRecoveryKindWindow::ShowStatusLine()
{
    const ScanStatus status = ScanStatusOf(device_, scanning_, exports_.Running(), pendingTasks_);
    // The colour is set each time, but the text only when it differs, so that frequent calls while
    // tasks finish do not make the line flicker.
    status_->SetForegroundColour(
        FaceColourAt(status.warn ? "/face/kindwindow/warning-colour" : "/face/kindwindow/text-colour"));
    if (status_->GetLabel() != status.text) {
        status_->SetLabel(status.text);
        status_->SetToolTip(status.text);
    }
}

void SkRecoveryKindWindow::ShowProgress()
{
    // Multiplied before dividing, or the whole-number division would give 0 until the end: 20
    // tasks with 5 pending give 15 * 100 / 20 = 75. No tasks count as 100, which also avoids
    // dividing by zero. A task added on the way can move the bar back: 5 of 10 is 50, then 5 of 11
    // is 45.
    progress_->SetValue(totalTasks_ == 0 ? 100 : (totalTasks_ - pendingTasks_) * 100 / totalTasks_);
    ShowStatusLine();
}

// Each call needs one FinishPendingTask later; until the count is back at zero the user cannot go
// Back.
void SkRecoveryKindWindow::CountNewTask()
{
    totalTasks_ += 1;
    pendingTasks_ += 1;
    ShowProgress();
    backButton_->Disable();
}

void SkRecoveryKindWindow::FinishPendingTask()
{
    pendingTasks_ -= 1;
    // At zero the total is cleared as well, so the next tasks start a count of their own, and
    // ShowProgress below shows a full bar.
    if (pendingTasks_ <= 0) {
        pendingTasks_ = 0;
        backButton_->Enable();
        totalTasks_ = 0;
    }
    ShowProgress();
}

bool SkRecoveryKindWindow::StartScan(TaskRecord *record)
{
    return StartScanTask(record);
}

void SkRecoveryKindWindow::StartThumbnails(TaskRecord *record)
{
    StartThumbnailTask(record);
}

void SkRecoveryKindWindow::StartExport(ExportRequest *request)
{
    StartExportTask(request);
}

void SkRecoveryKindWindow::StartPhotoGrid(ItemList *items, wxGrid *grid)
{
    // Taken off again by OnTaskFinished, when TASK_THUMBNAILS_DONE arrives at the sink set below.
    CountNewTask();
    auto *record = new TaskRecord;
    record->device = device_;
    record->sink = GetEventHandler();
    record->grid = grid;
    record->items = items;
    StartThumbnails(record);
}

void SkRecoveryKindWindow::OnNotify(PtnSubject *, intptr_t value)
{
    // The notification carries the device's address as a number, and 0 means no device. The grids
    // and the search bar get it before anything is shown, so they do not work on the rows of the
    // last one.
    device_ = reinterpret_cast<Device *>(value);
    grids_.SetDevice(device_);
    search_.SetDevice(device_);
    scanning_ = false;
    Show();
    if (!device_)
        return;
    // The lists stay with the device, so coming back to a scanned one only needs the labels, not
    // another scan.
    if (device_->Scanned()) {
        RelabelLoadedCategories();
        ShowStatusLine();
        return;
    }
    backButton_->Disable();
    // One task per category, since OnKindLoaded finishes one for each list that arrives.
    pendingTasks_ = CategoryCount();
    totalTasks_ = pendingTasks_;
    // Set before the labels are made, because ShowCategory passes it to the tree.
    scanning_ = true;
    for (int kind = 0; kind < CategoryCount(); ++kind)
        ShowCategory(kind);
    ShowTicks(-1);
    ShowProgress();
    auto *record = new TaskRecord;
    record->device = device_;
    record->sink = GetEventHandler();
    if (StartScan(record))
        return;
    // Nothing was read and nothing will arrive: the backup stays unscanned,
    // so choosing it again starts a new scan.
    scanning_ = false;
    // Takes back the counts set above; with no events to come, Back would otherwise stay disabled.
    pendingTasks_ = 0;
    totalTasks_ = 0;
    backButton_->Enable();
    ShowProgress();
    Warn(_("The scan could not be started: the system refused to start another task, most likely for lack of "
           "memory. Close some programs and try again."));
    ReturnToList();
}

void SkRecoveryKindWindow::OnKindLoaded(wxThreadEvent &event)
{
    const int kind = event.GetId();
    auto *list = static_cast<ItemList *>(static_cast<SkThreadEvent &>(event).payload);
    // The list came with the event and belongs to this handler until the device takes it, so each
    // way out that does not store it has to delete it.
    if (kind < 0 || kind >= CategoryCount() || !device_) {
        DeleteItemList(list);
        return;
    }
    // A null entry in kindItems means not read yet. An empty list stands for a category that came
    // without one, or the scan would not count as complete below.
    if (!list)
        list = new ItemList;
    // A second list for the same kind would leak the first and orphan its grid.
    const bool fresh = !device_->kindItems[kind];
    if (!fresh) {
        DeleteItemList(list);
    } else {
        device_->kindItems[kind] = list;
    }
    // The scan is over when each category has a list, whatever order they came in. The flag is
    // cleared before the labels and notices that depend on it are made.
    bool allRead = true;
    for (int k = 0; k < CategoryCount(); ++k)
        allRead = allRead && device_->kindItems[k];
    if (allRead)
        scanning_ = false;
    ShowCategory(kind);
    ShowTicks(-1);
    FinishPendingTask();
    if (tree_.Chosen() == kind || allRead)
        ShowNotices();
    // A category the user chose while it was being read opens now: clicking
    // the item that is already selected would not do it.
    SkTreeCtrl *tree = tree_.Tree();
    // Only a fresh list opens its category, and only if the tree still has that item selected; the
    // made-up event goes through the same steps as a click.
    if (fresh && tree_.Chosen() == kind && tree->GetSelection() == tree_.Item(kind)) {
        wxTreeEvent opened(wxEVT_TREE_SEL_CHANGED, tree, tree_.Item(kind));
        OnCategorySelected(opened);
    }
}

void SkRecoveryKindWindow::OnScanProblems(wxThreadEvent &event)
{
    std::unique_ptr<ScanProblems> problems(static_cast<ScanProblems *>(static_cast<SkThreadEvent &>(event).payload));
    if (!problems || !problems->device)
        return;
    // The device keeps them, so coming back to it shows them again.
    problems->device->readProblems = problems->kinds;
    problems->device->backupReadProblem = problems->backup;
    // Another device may be on show by now; its labels must not change for problems that belong to
    // this one.
    if (problems->device != device_)
        return;
    RelabelLoadedCategories();
    ShowStatusLine();
    ShowNotices();
}

void SkRecoveryKindWindow::OnThumbnailBatch(wxThreadEvent &event)
{
    auto &batch = static_cast<SkThreadEvent &>(event);
    // The record came with the event and is freed on return. The pacer may run the work later, so
    // the lambda takes a copy of the record and its own copy of the text.
    std::unique_ptr<TaskRecord> record(static_cast<TaskRecord *>(batch.payload));
    if (!record)
        return;
    // prepare runs in the same turn as ShowThumbnails and just before it, so the pictures are
    // ready when they are shown.
    pacer_.Run([range = batch.GetString().Clone(), prepare = std::move(batch.prepare), taken = *record] {
        if (prepare)
            prepare();
        KindGridArea::ShowThumbnails(range, taken);
    });
}

void SkRecoveryKindWindow::OnTaskFinished(wxThreadEvent &)
{
    // After the batches of the task, which may still be waiting their turn.
    pacer_.Run([this] { FinishPendingTask(); });
}

void SkRecoveryKindWindow::OnExportDone(wxThreadEvent &event)
{
    // The result belongs to this handler.
    auto *sk = dynamic_cast<SkThreadEvent *>(&event);
    std::shared_ptr<ExportResult> result(sk ? static_cast<ExportResult *>(sk->payload) : nullptr);
    // Queued behind the work that is already waiting. A shared pointer keeps the result alive
    // until then and lets the lambda be copied; a missing result reaches PartDone as null.
    pacer_.Run([this, result] {
        exports_.PartDone(result.get());
        ExportNextPart();
    });
}

void SkRecoveryKindWindow::OnIdle(wxIdleEvent &event)
{
    // Idle events stop when nothing else happens, so one more is asked for while work remains;
    // otherwise it would wait for the next key or mouse move.
    if (pacer_.RunWhileIdle())
        event.RequestMore();
    event.Skip();
}

void SkRecoveryKindWindow::OnCategorySelected(wxTreeEvent &event)
{
    // The native tree of other platforms selects an item by itself when it
    // first takes the focus, and that event (it has no previous item) is not
    // the user's. The GTK tree selects nothing by itself, so there the first
    // event is the user's click and opens the category like any other.
    if (!device_)
        return;
    tree_.Choose(-1);
    grids_.Leave();
    const int kind = tree_.KindOfItem(event.GetItem());
    // Noted even when the category is not read yet: OnKindLoaded compares with it and opens the
    // category once its list arrives.
    tree_.Choose(kind);
    // Covers the early return below, where no grid opens and the hint has to say why.
    ShowNotices();
    const Category *screen = FindKind(kind);
    if (!screen || !device_->kindItems[kind]) {
        event.Skip();
        return;
    }
    // An empty category opens its grid but does not show it, which leaves the room to the hint.
    // The conversation pane is hidden before the grid opens and shown after it.
    const bool empty = device_->kindItems[kind]->empty();
    if (!screen->Has(CategoryConversation) || empty)
        conversation_.Show(false);
    grids_.Open(kind);
    if (screen->Has(CategoryConversation) && !empty)
        conversation_.Show(true);
    if (!empty)
        grids_.ShowCurrent();
    // Comes after Open, because it needs the grid that Open made current.
    search_.Opened(kind, grids_.Current());
    // Again, now that it is settled whether a list is on show.
    ShowNotices();
    event.Skip();
}

void SkRecoveryKindWindow::OpenSearch(const wxString &text)
{
    if (!device_)
        return;
    // Made on first use and then kept, so its index and last query survive closing. As a child of
    // this window it is destroyed with it.
    if (!searchDialog_)
        searchDialog_ = new SearchResultsDialog(this, [this](const SearchHit &hit) { ShowSearchHit(hit); });
    searchDialog_->Open(device_, search_.Range(), text);
}

void SkRecoveryKindWindow::ShowSearchHit(const SearchHit &hit)
{
    // The hit may date from before a change of device, so its category must exist and be read for
    // the present one.
    const Category *screen = FindKind(hit.kind);
    if (!device_ || !screen || !device_->kindItems[size_t(hit.kind)])
        return;
    SkTreeCtrl *tree = tree_.Tree();
    if (grids_.CurrentKind() != hit.kind || !grids_.Current() || !grids_.Current()->IsShown()) {
        tree->SelectItem(tree_.Item(hit.kind));
        // Selecting an item that is already selected sends no event. If the grid is still not
        // open, the handler is called directly with an event made for that item.
        if (grids_.CurrentKind() != hit.kind || !grids_.Current() || !grids_.Current()->IsShown()) {
            wxTreeEvent opened(wxEVT_TREE_SEL_CHANGED, tree, tree_.Item(hit.kind));
            OnCategorySelected(opened);
        }
    } else {
        // The filter of the list may hide the row: it starts over.
        search_.Opened(hit.kind, grids_.Current());
    }
    wxGrid *grid = grids_.Current();
    auto *table = grid ? dynamic_cast<ItemGridTable *>(grid->GetTable()) : nullptr;
    // Without a table, or for an item the table does not show, the row is negative and the
    // category just stays open.
    const wxGridCellCoords at = table ? table->CellOf(hit.item) : wxGridCellCoords(-1, -1);
    if (at.GetRow() < 0)
        return;
    grid->GoToCell(at.GetRow(), at.GetCol());
    // A row of a picture grid holds several items, so only the one cell is selected there;
    // elsewhere the item is the row.
    if (IsPictureKind(hit.kind))
        grid->SelectBlock(at.GetRow(), at.GetCol(), at.GetRow(), at.GetCol());
    else
        grid->SelectRow(at.GetRow());
    if (screen->Has(CategoryConversation)) {
        const ZvBase *chat = (*device_->kindItems[size_t(hit.kind)])[hit.item];
        conversation_.ShowChat(*screen, chat, device_, search_.Range());
        // A negative part means the match is not in a message. The pane shows only the messages
        // within the range, so the place is worked out with the same range that ShowChat was
        // given.
        if (hit.part >= 0)
            conversation_.View()->HighlightMessage(ConversationPane::ShownPlace(chat, size_t(hit.part), search_.Range()));
    }
}

void SkRecoveryKindWindow::OnCheckAll(wxCommandEvent &)
{
    wxGrid *grid = grids_.Current();
    // Nothing listed (an empty category): nothing to tick.
    if (!grid || !grid->IsShown()) {
        // The click has already ticked the box, so it is set back.
        grids_.CheckAll()->SetValue(false);
        return;
    }
    // "Check All" means the whole category, also rows still waiting their
    // turn to be added.
    pacer_.RunAll();
    grids_.SetAllChecks(grids_.CheckAll()->GetValue());
    grid->Refresh(false);
}

void SkRecoveryKindWindow::OnBack(wxCommandEvent &)
{
    // The button is disabled while tasks run; a click that slips through
    // (queued before the disable) must not leave a scan without its screen.
    if (pendingTasks_ > 0)
        return;
    ReturnToList();
}

void SkRecoveryKindWindow::ReturnToList()
{
    // Shared by Back and by a scan that did not start. The search dialog is only hidden and can be
    // opened again later. Notify comes last, so that whoever listens finds this screen already put
    // away.
    grids_.Close();
    search_.Closed();
    if (searchDialog_)
        searchDialog_->Hide();
    tree_.Reset();
    ShowTicks(-1);
    status_->SetLabel(wxEmptyString);
    ShowNotices();
    conversation_.Clear();
    Hide();
    Notify(0);
}

void SkRecoveryKindWindow::OnRecover(wxCommandEvent &)
{
    // One export at a time: the button is greyed while one runs.
    if (exports_.Running())
        return;
    // Rows still waiting to be added may belong to the ticked items, so they are brought in before
    // the ticks are collected.
    pacer_.RunAll();
    // The date range holds for Recover as for the lists.
    rangedLists_.clear();
    const size_t outOfSight = search_.TickedOutOfSight();
    // The cut conversations go into rangedLists_, a member and not a local, because the export
    // reads them long after this method has returned. When Ask says no, nothing has been counted
    // or disabled yet.
    if (!exports_.Ask(device_, TickedInRange(grids_.CollectTicked(), search_.Range(), rangedLists_)))
        return;
    exports_.SetOutOfSight(outOfSight);
    recoverButton_->Disable();
    // The export is one task however many parts it has; ExportNextPart finishes it once, after the
    // last part.
    CountNewTask();
    ExportNextPart();
}

void SkRecoveryKindWindow::ExportNextPart()
{
    // Each part runs as its own task, and its TASK_EXPORT_DONE leads through OnExportDone back
    // here. With three parts this method runs four times, and the fourth finds nothing left and
    // closes the export.
    std::unique_ptr<ExportRequest> request = exports_.Next();
    if (request) {
        request->sink = GetEventHandler();
        // The task takes over the request, hence release; the sink has to be set before that.
        StartExport(request.release());
        return;
    }
    // Ended comes before FinishPendingTask, whose status line asks whether an export is running.
    // Report comes last, when the button and the bar are back to normal.
    exports_.Ended();
    recoverButton_->Enable();
    FinishPendingTask();
    exports_.Report();
}

wxString SkRecoveryKindWindow::ChooseOutputFolder()
{
    return AskOutputFolder(this);
}

bool SkRecoveryKindWindow::ChooseFormats(const std::vector<int> &kinds, unsigned *formats)
{
    return AskExportFormats(this, kinds, formats);
}

void SkRecoveryKindWindow::TellFolderProblem(const wxString &message)
{
    Warn(message);
}

void SkRecoveryKindWindow::TellNothingTicked(const wxString &message)
{
    Warn(message);
}

void SkRecoveryKindWindow::Warn(const wxString &message)
{
    // Returns only when the user closes the box, so after a failed start of a scan the list of
    // backups comes back once the message is read.
    wxMessageBox(message, GetProductName(), wxOK | wxCENTRE | wxICON_WARNING, this);
}

void SkRecoveryKindWindow::ShowSummary(const ExportSummary &summary)
{
    ShowExportSummary(this, summary);
}

void SkRecoveryKindWindow::OnPaint(wxPaintEvent &)
{
    // Made even when there is no picture to draw: on Windows an area that no paint DC has
    // validated is asked for again and again.
    wxPaintDC dc(this);
    if (background_ && background_->IsOk())
        dc.DrawBitmap(*background_, 0, 0);
}
