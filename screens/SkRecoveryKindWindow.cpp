// The recovery screen: scan start, task counting, category selection, Back
// and Recover. The category grids live in KindGrids.cpp.
#include "SkRecoveryKindWindow.h"

#include <memory>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "BigButton.h"
#include "Events.h"
#include "ExportDialogs.h"
#include "ExportResult.h"
#include "ExportSettings.h"
#include "Exporter.h"
#include "OutputFolder.h"
#include "FaceValues.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "LvGrid.h"
#include "Paths.h"
#include "SkKindMessageWindow.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "Tasks.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkRecoveryKindWindow, wxControl);

namespace {
enum { kBackId = 0, kRecoverId = 1, kTreeId = 2, kCheckAllId = 3 };
}

wxBEGIN_EVENT_TABLE(SkRecoveryKindWindow, wxControl) EVT_PAINT(SkRecoveryKindWindow::OnPaint)
    EVT_BUTTON(kBackId, SkRecoveryKindWindow::OnBack) EVT_BUTTON(kRecoverId, SkRecoveryKindWindow::OnRecover)
        EVT_THREAD(TASK_THUMBNAILS_READY, SkRecoveryKindWindow::OnThumbnailBatch)
            EVT_THREAD(TASK_THUMBNAILS_DONE, SkRecoveryKindWindow::OnTaskFinished)
                EVT_THREAD(TASK_EXPORT_DONE, SkRecoveryKindWindow::OnExportDone)
                    EVT_TREE_SEL_CHANGED(kTreeId, SkRecoveryKindWindow::OnCategorySelected)
                        EVT_CHECKBOX(kCheckAllId, SkRecoveryKindWindow::OnCheckAll)
                            EVT_IDLE(SkRecoveryKindWindow::OnIdle) wxEND_EVENT_TABLE()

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
}

void SkRecoveryKindWindow::ApplyLanguage(bool resetCounts)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetPointSize(FaceFontSize("/face/base-button/big-button-crop/font"));
    backButton_->SetLabel(_("Back"), font);
    recoverButton_->SetLabel(_("Recover"), font);

    checkAll_->SetLabel(_("Check All"));
    checkAll_->SetSize(checkAll_->GetBestSize());
    RelabelGrids();

    if (resetCounts) {
        ResetCategoryLabels();
        return;
    }
    for (int kind = 0; kind < kKindCount; ++kind) {
        const wxString label = tree_->GetItemText(categoryItems_[kind]);
        long count = 0;
        const int open = label.Find('(', true);
        const int close = label.Find(')', true);
        if (open != wxNOT_FOUND && close != wxNOT_FOUND && close > open) {
            if (!label.Mid(open + 1, close - open - 1).ToLong(&count))
                count = 0;
        }
        SetCategoryLabel(kind, KindName(kind), static_cast<int>(count));
    }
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
    for (int kind = 0; kind < kKindCount; ++kind)
        SetCategoryLabel(kind, KindName(kind), 0);
    tree_->Unselect();
}

void SkRecoveryKindWindow::RelabelLoadedCategories()
{
    if (!device_)
        return;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (device_->kindItems[kind])
            SetCategoryLabel(kind, KindName(kind), static_cast<int>(device_->kindItems[kind]->size()));
    }
}

void SkRecoveryKindWindow::ShowProgress()
{
    progress_->SetValue(totalTasks_ == 0 ? 100 : (totalTasks_ - pendingTasks_) * 100 / totalTasks_);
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

void SkRecoveryKindWindow::StartScan(TaskRecord *record)
{
    StartScanTask(record);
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
    Show();
    if (!device_)
        return;
    if (device_->kindItems[KindCallHistory]) {
        RelabelLoadedCategories();
        return;
    }
    backButton_->Disable();
    pendingTasks_ = static_cast<int>(KindRows().size());
    totalTasks_ = pendingTasks_;
    auto *record = new TaskRecord;
    record->device = device_;
    record->sink = GetEventHandler();
    StartScan(record);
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
    if (device_->kindItems[kind]) {
        DeleteItemList(list);
    } else {
        device_->kindItems[kind] = list;
    }
    SetCategoryLabel(kind, KindName(kind), static_cast<int>(device_->kindItems[kind]->size()));
    FinishPendingTask();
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
        FinishPendingTask();
        // Every export ends with its summary, a failure never in silence.
        if (result)
            ShowSummary(*result);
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
    if (currentGrid_)
        currentGrid_->Hide();

    int kind = -1;
    for (int k = 0; k < kKindCount; ++k) {
        if (categoryItems_[k] == event.GetItem()) {
            kind = k;
            break;
        }
    }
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
    if (currentGrid_) {
        currentGrid_->Hide();
        currentGrid_ = nullptr;
    }
    if (details_)
        details_->Hide();
    ResetCategoryLabels();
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
    wxDirDialog dialog(this, _("Select a output folder"), start, 0);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    lastFolder = dialog.GetPath();
    return lastFolder;
}

void SkRecoveryKindWindow::OnRecover(wxCommandEvent &)
{
    if (!currentGrid_) {
        wxMessageBox(_("No item selected!"), GetProductName(), wxOK | wxCENTRE);
        return;
    }
    auto request = std::make_unique<ExportRequest>();
    request->sink = GetEventHandler();
    request->entry = device_ ? device_->entry : nullptr;
    request->kind = currentKind_;
    request->items = currentItems_;
    CollectCheckedIndices(request->selected);
    if (request->selected.empty()) {
        wxMessageBox(_("No item selected!"), GetProductName(), wxOK | wxCENTRE);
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
    request->grid = currentGrid_;
    request->formats = formats;
    if (device_) {
        request->deviceName = device_->name;
        request->entry = device_->entry;
        request->attachments = device_->kindItems[KindMessageAttachments];
    }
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
