// The recovery screen: scan start, task counting, category selection, Back
// and Recover. The category grids live in KindGrids.cpp.
#include "SkRecoveryKindWindow.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/numformatter.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "BigButton.h"
#include "Events.h"
#include "ExportDialogs.h"
#include "ExportRequest.h"
#include "ExportResult.h"
#include "ExportSettings.h"
#include "Exporter.h"
#include "OutputFolder.h"
#include "FaceValues.h"
#include "ItemGridTable.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "LvGrid.h"
#include "Paths.h"
#include "SkKindMessageWindow.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "Tasks.h"
#include "WarningBadge.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkRecoveryKindWindow, wxControl);

namespace {
enum { kBackId = 0, kRecoverId = 1, kTreeId = 2, kCheckAllId = 3 };

// Text colours of the tree and the two lines: plain, faint (still being read,
// empty) and the warning's, darkened for reading on white.
const wxColour kPlainText(0x1F, 0x29, 0x33);
const wxColour kFaintText(0x8A, 0x94, 0xA3);
const wxColour kWarningText(0xA1, 0x4E, 0x05);
const wxColour kSecondaryText(0x5B, 0x67, 0x75);
const int kStatusHeight = 18;
// The lower part of the category pane that holds the sentence about the
// chosen category: a dozen lines, for the longest translation.
const int kNoticeHeight = 212;

wxString CountText(size_t n)
{
    return wxNumberFormatter::ToString(static_cast<long>(n), wxNumberFormatter::Style_WithThousandsSep);
}

// Why a category is incomplete, for the user who looks at it.
wxString ReadProblemText(int32_t problem, bool nothingRead)
{
    // With nothing at all read, "part of" would promise more than there is;
    // a missing log still leaves the settled rows, even when they are none.
    const wxString lead = nothingRead && problem != ReadLogMissing ? _("This category could not be read.")
                                                                   : _("Part of this category could not be read.");
    wxString reason;
    switch (problem) {
    case ReadLogMissing:
        reason = _("Its newest entries are kept in a log file that could not be copied: the temporary folder "
                   "has too little free space. Free some space and start the program again.");
        break;
    case ReadStopped:
        reason = _("Reading its database took far longer than any phone's would, so it was stopped. "
                   "The backup may be damaged or altered.");
        break;
    case ReadRefused:
        reason = _("One of its files is too large, too deeply nested or not a plain file inside the backup, "
                   "so it was left unread. The backup may be damaged or altered.");
        break;
    case ReadDamaged:
        reason = _("Its database is damaged part way through, so the entries after the damage are missing. "
                   "The backup may be damaged or altered.");
        break;
    default: break;
    }
    return reason.empty() ? lead : lead + " " + reason;
}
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
    EVT_IDLE(SkRecoveryKindWindow::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

SkRecoveryKindWindow::~SkRecoveryKindWindow()
{
    delete background_;
}

bool SkRecoveryKindWindow::Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos, const wxSize &size)
{
    device_ = nullptr;
    background_ = background;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, 1, pos, size, wxBORDER_NONE, wxDefaultValidator, wxControlNameStr))
        return false;
    // One thread event per category from the scan task, its id the RecoveryKind.
    Bind(wxEVT_THREAD, &SkRecoveryKindWindow::OnKindLoaded, this, TASK_KIND_FIRST, TASK_KIND_LAST);

    const FaceRect treeRect = FaceAt("/face/kindwindow/treectrl");
    tree_ = new SkTreeCtrl;
    tree_->Create(wxPoint(treeRect.x, treeRect.y), this, wxSize(treeRect.width, treeRect.height));
    tree_->SetBackgroundColour(FaceColourAt("/face/kindwindow/treectrl/colour"));
    tree_->SetIndent(2);
    const wxTreeItemId root = tree_->AddRoot("root");
    for (const KindScreenRow &row : KindScreenRows())
        categoryItems_[row.kind] = tree_->AppendItem(root, wxEmptyString, row.icon, row.icon);

    const FaceRect grid = FaceAt("/face/kindwindow/grid");
    gridRect_ = wxRect(grid.x, grid.y, grid.width, grid.height);

    checkAll_ = new wxCheckBox(this, kCheckAllId, "..", wxPoint(gridRect_.x + 4, gridRect_.y + gridRect_.height + 2));
    checkAll_->SetBackgroundColour(*wxWHITE);
    checkAll_->SetForegroundColour(*wxBLACK);

    conversation_ = new SkKindMessageWindow;
    conversation_->Create(wxSize(gridRect_.width - 280, gridRect_.height), this, wxPoint(gridRect_.x + 280, gridRect_.y));
    conversation_->Hide();

    const FaceRect gauge = FaceAt("/face/kindwindow/gauge");
    progress_ = new wxGauge(this, wxID_ANY, 100, wxPoint(gauge.x, gauge.y), wxSize(gauge.width, gauge.height),
                            wxGA_HORIZONTAL | wxBORDER_NONE);
    // In words what the bar counts, right above it (it follows the bar's width).
    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(gauge.x, gauge.y - kStatusHeight - 2),
                               wxSize(gauge.width, kStatusHeight), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    status_->SetForegroundColour(kPlainText);
    notice_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    wxFont noticeFont = notice_->GetFont();
    noticeFont.SetPointSize(std::max(7, noticeFont.GetPointSize() - 1));
    notice_->SetFont(noticeFont);
    noticeIcon_ = new wxStaticBitmap(this, wxID_ANY, wxBitmap(WarningBadgeImage(16)));
    noticeIcon_->Hide();

    const FaceRect backAt = FaceAt("/face/kindwindow/back-button");
    const FaceRect recoverAt = FaceAt("/face/kindwindow/recover-button");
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

    currentGrid_ = nullptr;
    ApplyLanguage(true);
    return true;
}

void SkRecoveryKindWindow::OnRecoverButtonSize(wxSizeEvent &event)
{
    event.Skip();
    if (!recoverButton_ || !backButton_ || !progress_)
        return;
    const int width = GetClientSize().GetWidth();
    const int recoverX = width - recoverButton_->GetSize().GetWidth() - 10;
    recoverButton_->Move(recoverX, recoverButton_->GetPosition().y);
    const int backX = recoverX - backButton_->GetSize().GetWidth() - 10;
    backButton_->Move(backX, backButton_->GetPosition().y);
    const wxRect gauge = progress_->GetRect();
    progress_->SetSize(gauge.x, gauge.y, std::max(0, backX - gauge.x - 10), gauge.height);
    if (status_)
        status_->SetSize(gauge.x, status_->GetPosition().y, std::max(0, backX - gauge.x - 10), kStatusHeight);
}

void SkRecoveryKindWindow::ApplyLanguage(bool resetCounts)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetPointSize(FaceFontSize("/face/base-button/big-button-crop/font"));
    backButton_->SetLabel(_("Back"), font);
    recoverButton_->SetLabel(_("Recover"), font);

    checkAll_->SetLabel(_("Check All"));
    checkAll_->SetSize(checkAll_->GetBestSize());
    PlaceNotice();
    RelabelGrids();

    if (resetCounts) {
        ResetCategoryLabels();
    } else {
        // The labels come from what the device holds, so nothing is lost.
        for (int kind = 0; kind < kKindCount; ++kind)
            ShowCategory(kind);
    }
    ShowStatusLine();
    ShowNotice();
}

void SkRecoveryKindWindow::SetCategoryLabel(int kind, const wxString &name, int count)
{
    if (kind < 0 || kind >= kKindCount)
        return;
    // The name is not a format: a translation holding "%" stays as it is.
    tree_->SetItemText(categoryItems_[kind], name + wxString::Format(" (%d)", count));
}

void SkRecoveryKindWindow::ResetCategoryLabels()
{
    // No backup on show: names only, since a count of 0 would read as empty.
    for (int kind = 0; kind < kKindCount; ++kind) {
        tree_->SetItemText(categoryItems_[kind], KindName(kind));
        tree_->SetItemImage(categoryItems_[kind], kind);
        tree_->SetItemImage(categoryItems_[kind], kind, wxTreeItemIcon_Selected);
        tree_->SetItemTextColour(categoryItems_[kind], kPlainText);
    }
    tree_->Unselect();
    noticeKind_ = -1;
}

void SkRecoveryKindWindow::RelabelLoadedCategories()
{
    if (!device_)
        return;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (device_->kindItems[kind])
            ShowCategory(kind);
    }
}

void SkRecoveryKindWindow::ShowCategory(int kind)
{
    const wxTreeItemId item = categoryItems_[kind];
    const ItemList *items = device_ ? device_->kindItems[kind] : nullptr;
    SkTreeCtrl::Look look = SkTreeCtrl::LookPlain;
    wxColour colour = kPlainText;
    if (items) {
        SetCategoryLabel(kind, KindName(kind), static_cast<int>(items->size()));
        if (device_->readProblems[kind] != ReadComplete) {
            look = SkTreeCtrl::LookProblem;
            colour = kWarningText;
        } else if (items->empty()) {
            colour = kFaintText;
        }
    } else if (device_ && scanning_) {
        // TRANSLATORS: follows a category's name in the tree while the scan reads it.
        tree_->SetItemText(item, KindName(kind) + " " + _("(reading...)"));
        look = SkTreeCtrl::LookReading;
        colour = kFaintText;
    } else {
        tree_->SetItemText(item, KindName(kind));
    }
    const int image = SkTreeCtrl::ImageIndex(kind, look);
    tree_->SetItemImage(item, image);
    tree_->SetItemImage(item, image, wxTreeItemIcon_Selected);
    tree_->SetItemTextColour(item, colour);
}

void SkRecoveryKindWindow::ShowStatusLine()
{
    // One short line: the sentences that need room go beside "Check All".
    wxString text;
    bool warn = false;
    if (device_ && scanning_) {
        int read = 0;
        size_t items = 0;
        int waiting = -1;
        // The kinds arrive in the scan's order: the first one missing is the
        // one the screen waits for.
        for (const KindRow &row : KindRows()) {
            if (const ItemList *list = device_->kindItems[row.kind]) {
                ++read;
                items += list->size();
            } else if (waiting < 0) {
                waiting = row.kind;
            }
        }
        const wxString found = wxString::Format(wxPLURAL("%s item", "%s items", items), CountText(items));
        // TRANSLATORS: "Reading Messages... (7 of 11 categories, 1,234 items)"
        text = wxString::Format(_("Reading %s... (%d of %d categories, %s)"), KindName(waiting), read, kKindCount, found);
    } else if (exportsRunning_ > 0) {
        text = _("Exporting...");
    } else if (pendingTasks_ > 0) {
        text = _("Loading pictures...");
    } else if (device_ && device_->kindItems[KindCallHistory]) {
        size_t items = 0;
        int incomplete = 0;
        for (int kind = 0; kind < kKindCount; ++kind) {
            if (device_->kindItems[kind])
                items += device_->kindItems[kind]->size();
            if (device_->readProblems[kind] != ReadComplete)
                ++incomplete;
        }
        const wxString found = CountText(items);
        if (device_->backupReadProblem != ReadComplete) {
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
        warn = incomplete > 0 || device_->backupReadProblem != ReadComplete;
    }
    status_->SetForegroundColour(warn ? kWarningText : kPlainText);
    if (status_->GetLabel() != text) {
        status_->SetLabel(text);
        status_->SetToolTip(text);
    }
}

void SkRecoveryKindWindow::PlaceNotice()
{
    // Under the eleven categories, in the white of their pane: the tree keeps
    // the room of its items (it scrolls should a large font need more) and
    // the sentence about the chosen category takes the rest. The pane has
    // room for the longest translation; beside "Check All" it would not.
    const FaceRect pane = FaceAt("/face/kindwindow/treectrl");
    const int treeHeight = std::max(pane.height / 2, pane.height - kNoticeHeight);
    tree_->SetSize(pane.x, pane.y, pane.width, treeHeight);
    const int top = pane.y + treeHeight + 4;
    const int left = pane.x + 10;
    noticeIcon_->Move(left, top + 1);
    notice_->SetSize(left + 22, top, std::max(0, pane.width - 10 - 22 - 8), std::max(0, pane.y + pane.height - top - 8));
}

void SkRecoveryKindWindow::ShowNotice()
{
    // The gravest thing to say about the selected category: what could not
    // be read, in it or in the backup's own files; that it is still being
    // read; that it is empty.
    wxString text;
    bool warn = false;
    const bool chosen = device_ && noticeKind_ >= 0 && noticeKind_ < kKindCount;
    const ItemList *items = chosen ? device_->kindItems[noticeKind_] : nullptr;
    if (chosen && items && device_->readProblems[noticeKind_] != ReadComplete) {
        text = ReadProblemText(device_->readProblems[noticeKind_], items->empty());
        warn = true;
    } else if (device_ && !scanning_ && device_->backupReadProblem != ReadComplete) {
        text = _("Some of the backup's own files could not be read, so any category may be incomplete. "
                 "The backup may be damaged or altered.");
        warn = true;
    } else if (chosen && !items && scanning_) {
        text = _("This category is still being read. It opens as soon as it is ready.");
    } else if (chosen && items && items->empty()) {
        text = _("This backup holds nothing of this category.");
    }
    notice_->SetForegroundColour(warn ? kWarningText : kSecondaryText);
    notice_->SetLabel(text);
    notice_->Wrap(notice_->GetSize().GetWidth());
    notice_->SetToolTip(text);
    noticeIcon_->Show(warn);
    notice_->Refresh();
}

void SkRecoveryKindWindow::ShowProgress()
{
    progress_->SetValue(totalTasks_ == 0 ? 100 : (totalTasks_ - pendingTasks_) * 100 / totalTasks_);
    ShowStatusLine();
}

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

void SkRecoveryKindWindow::OnNotify(PtnSubject *, intptr_t value)
{
    device_ = reinterpret_cast<Device *>(value);
    scanning_ = false;
    Show();
    if (!device_)
        return;
    if (device_->kindItems[KindCallHistory]) {
        RelabelLoadedCategories();
        ShowStatusLine();
        return;
    }
    backButton_->Disable();
    pendingTasks_ = static_cast<int>(KindRows().size());
    totalTasks_ = pendingTasks_;
    scanning_ = true;
    for (int kind = 0; kind < kKindCount; ++kind)
        ShowCategory(kind);
    ShowProgress();
    auto *record = new TaskRecord;
    record->device = device_;
    record->sink = GetEventHandler();
    if (StartScan(record))
        return;
    // Nothing was read and nothing will arrive: the backup stays unscanned,
    // so choosing it again starts a new scan.
    scanning_ = false;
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
    if (kind < 0 || kind >= kKindCount || !device_) {
        DeleteItemList(list);
        return;
    }
    if (!list)
        list = new ItemList;
    // A second list for the same kind would leak the first and orphan its grid.
    const bool fresh = !device_->kindItems[kind];
    if (!fresh) {
        DeleteItemList(list);
    } else {
        device_->kindItems[kind] = list;
    }
    bool allRead = true;
    for (int k = 0; k < kKindCount; ++k)
        allRead = allRead && device_->kindItems[k];
    if (allRead)
        scanning_ = false;
    ShowCategory(kind);
    FinishPendingTask();
    if (noticeKind_ == kind || allRead)
        ShowNotice();
    // A category the user chose while it was being read opens now: clicking
    // the item that is already selected would not do it.
    if (fresh && noticeKind_ == kind && tree_->GetSelection() == categoryItems_[kind]) {
        wxTreeEvent opened(wxEVT_TREE_SEL_CHANGED, tree_, categoryItems_[kind]);
        OnCategorySelected(opened);
    }
}

void SkRecoveryKindWindow::OnScanProblems(wxThreadEvent &event)
{
    std::unique_ptr<ScanProblems> problems(static_cast<ScanProblems *>(static_cast<SkThreadEvent &>(event).payload));
    if (!problems || !problems->device)
        return;
    // The device keeps them, so coming back to it shows them again.
    std::copy(std::begin(problems->kinds), std::end(problems->kinds), problems->device->readProblems);
    problems->device->backupReadProblem = problems->backup;
    if (problems->device != device_)
        return;
    RelabelLoadedCategories();
    ShowStatusLine();
    ShowNotice();
}

void SkRecoveryKindWindow::OnTaskFinished(wxThreadEvent &)
{
    // After the batches of the task, which may still be waiting their turn.
    RunPaced([this] { FinishPendingTask(); });
}

void SkRecoveryKindWindow::OnExportDone(wxThreadEvent &event)
{
    // The result belongs to this handler.
    auto *sk = dynamic_cast<SkThreadEvent *>(&event);
    std::shared_ptr<ExportResult> result(sk ? static_cast<ExportResult *>(sk->payload) : nullptr);
    RunPaced([this, result] {
        exportsRunning_ = std::max(0, exportsRunning_ - 1);
        FinishPendingTask();
        // Every export ends with its summary, a failure never in silence.
        if (result) {
            ShowSummary(*result);
        } else {
            ExportResult unknown;
            unknown.Fail(wxString(), _("the export stopped before it was done"));
            ShowSummary(unknown);
        }
    });
}

void SkRecoveryKindWindow::OnCategorySelected(wxTreeEvent &event)
{
    // The native tree of other platforms selects an item by itself when it
    // first takes the focus, and that event (it has no previous item) is not
    // the user's. The GTK tree selects nothing by itself, so there the first
    // event is the user's click and opens the category like any other.
    if (!device_)
        return;
    checkAll_->SetValue(false);
    noticeKind_ = -1;
    if (currentGrid_) {
        currentGrid_->Hide();
        // A hidden photo grid holds no bitmaps; they are made again when shown.
        if (auto *table = dynamic_cast<ItemGridTable *>(currentGrid_->GetTable()))
            table->ForgetPictures();
    }

    int kind = -1;
    for (int k = 0; k < kKindCount; ++k) {
        if (categoryItems_[k] == event.GetItem()) {
            kind = k;
            break;
        }
    }
    noticeKind_ = kind;
    ShowNotice();
    const KindScreenRow *screen = FindKindScreen(kind);
    if (!screen || !device_->kindItems[kind]) {
        event.Skip();
        return;
    }
    currentKind_ = kind;
    currentItems_ = device_->kindItems[kind];
    if (!screen->conversation)
        conversation_->Hide();

    const int slot = GridSlotOfKind(kind);
    if (!device_->kindGrids[slot])
        device_->kindGrids[slot] = CreateKindGrid(kind);
    currentGrid_ = static_cast<wxGrid *>(device_->kindGrids[slot]);
    if (!IsPictureKind(kind))
        SetupColumns(kind, currentGrid_);
    if (screen->conversation)
        conversation_->Show();
    ShowKindGrid();
    event.Skip();
}

void SkRecoveryKindWindow::OnCheckAll(wxCommandEvent &)
{
    if (!currentGrid_ || !currentGrid_->IsShown())
        return;
    // "Check All" means the whole category, also rows still waiting their
    // turn to be added.
    RunPacedWorkNow();
    SetAllChecks(checkAll_->GetValue());
    currentGrid_->Refresh(false);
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
    if (currentGrid_) {
        currentGrid_->Hide();
        currentGrid_ = nullptr;
    }
    if (details_)
        details_->Hide();
    ResetCategoryLabels();
    status_->SetLabel(wxEmptyString);
    ShowNotice();
    conversation_->ClearConversation();
    Hide();
    Notify(0);
}

wxString SkRecoveryKindWindow::ChooseOutputFolder()
{
    // Without a start folder the GTK chooser opens on its "Recent" list, where
    // a typed path is not accepted and "Open" stays greyed; start in the last
    // folder chosen, or in the user's documents.
    static wxString lastFolder;
    const wxString start = lastFolder.empty() ? GetDocumentsFolder() : lastFolder;
    wxDirDialog dialog(this, _("Select an output folder"), start, 0);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    lastFolder = dialog.GetPath();
    return lastFolder;
}

void SkRecoveryKindWindow::OnRecover(wxCommandEvent &)
{
    if (!currentGrid_) {
        wxMessageBox(_("Nothing is ticked. Tick the items you want to recover first."), GetProductName(),
                     wxOK | wxCENTRE);
        return;
    }
    auto request = std::make_unique<ExportRequest>();
    request->sink = GetEventHandler();
    request->entry = device_ ? device_->entry : nullptr;
    request->kind = currentKind_;
    request->items = currentItems_;
    CollectCheckedIndices(request->selected);
    if (request->selected.empty()) {
        wxMessageBox(_("Nothing is ticked. Tick the items you want to recover first."), GetProductName(),
                     wxOK | wxCENTRE);
        return;
    }
    // The formats first (remembered from the last export), then the folder.
    unsigned formats = ReadExportFormats();
    if (!ChooseFormats(currentKind_, &formats))
        return;
    WriteExportFormats(formats);
    wxString folder;
    for (;;) {
        folder = ChooseOutputFolder();
        if (folder.empty())
            return;
        // Refused before anything is written: a folder among the backups,
        // one that is gone, or one that takes no files.
        std::vector<std::string> backups;
        if (device_ && device_->entry && device_->entry->folder)
            backups.push_back(device_->entry->folder);
        const FolderProblem problem = CheckOutputFolder(std::string(folder.utf8_str()), backups);
        if (problem == FolderProblem::None)
            break;
        TellFolderProblem(FolderProblemText(problem));
    }
    request->folder = folder;
    request->formats = formats;
    if (device_) {
        request->deviceName = device_->name;
        request->attachments = device_->kindItems[KindMessageAttachments];
    }
    ++exportsRunning_;
    CountNewTask();
    StartExport(request.release());
}

bool SkRecoveryKindWindow::ChooseFormats(int kind, unsigned *formats)
{
    // A media category has one format: nothing to ask.
    const unsigned offered = FormatsOfKind(kind);
    if ((offered & (offered - 1)) == 0)
        return true;
    return ChooseExportFormats(this, kind, formats);
}

void SkRecoveryKindWindow::TellFolderProblem(const wxString &message)
{
    Warn(message);
}

void SkRecoveryKindWindow::Warn(const wxString &message)
{
    wxMessageBox(message, GetProductName(), wxOK | wxCENTRE | wxICON_WARNING, this);
}

void SkRecoveryKindWindow::ShowSummary(const ExportResult &result)
{
    ShowExportSummary(this, result);
}

void SkRecoveryKindWindow::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    if (background_ && background_->IsOk())
        dc.DrawBitmap(*background_, 0, 0);
}
