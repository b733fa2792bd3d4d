// The category grids of the recovery screen: text grids filled by queued
// batches of 50 rows, photo grids filled by the thumbnail task's batches.
#include "SkRecoveryKindWindow.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include "Events.h"
#include "FaceValues.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "LvGrid.h"
#include "SkPhotoCheckCellRender.h"
#include "SkKindMessageWindow.h"
#include "SkTreeCtrl.h"
#include "Tasks.h"
#include "MessageText.h"
#include "Thumbnail.h"

namespace {

// Time is checked only between batches, so this number sets the shortest stretch the window can be
// held up: a batch that has started adds all its rows.
constexpr int kRowBatch = 50;
// Both the filling of photo grids and the mapping from a cell back to its item (row *
// kPhotoColumns + column) depend on this value.
constexpr int kPhotoColumns = 5;
// Marks the filler cells after the last photo. Photo cells hold a single space instead, so the
// click handler can tell the two apart by their text.
const char *const kEmptyCell = "--";

// wxGrid lets a long text run on into an empty neighbour cell; a space makes the cell count as
// filled and stops that.
wxString OrSpace(const wxString &text)
{
    return text.empty() ? wxString(" ") : text;
}

// Returns null when the cell has some other renderer. The pointer is borrowed: after the DecRef
// below only the grid's own reference keeps the object alive, so use it at once and don't store
// it.
SkPhotoCheckCellRender *CheckRenderer(wxGrid *grid, int row, int col)
{
    wxGridCellRenderer *renderer = grid->GetCellRenderer(row, col);
    auto *check = dynamic_cast<SkPhotoCheckCellRender *>(renderer);
    if (renderer)
        renderer->DecRef();  // GetCellRenderer hands out a reference
    return check;
}

}  // namespace

// The grid starts without rows, and its columns are one-pixel placeholders labelled "." until
// SetupColumns gives them their real labels and widths. Selecting a cell drives both the tick and
// the conversation view, through OnTextCellSelected.
LvGrid *SkRecoveryKindWindow::CreateTextGrid(int columns, int width)
{
    auto *grid = new LvGrid(this, wxID_ANY, gridRect_.GetPosition(), wxSize(width, gridRect_.height), wxWANTS_CHARS,
                            wxGridNameStr);
    grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid->SetColLabelSize(12);
    grid->SetRowLabelSize(0);
    grid->SetDefaultRowSize(36);
    grid->SetScrollLineX(1);
    grid->SetLabelFont(ArialFont(FaceFontSize("/face/kindwindow/grid-label")));
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->UseFixedLayout();
    for (int i = 0; i < columns; ++i)
        AppendGridColumn(grid, ".", 1, true);
    grid->Bind(wxEVT_GRID_SELECT_CELL, &SkRecoveryKindWindow::OnTextCellSelected, this);
    return grid;
}

LvGrid *SkRecoveryKindWindow::CreatePhotoGrid()
{
    auto *grid = new LvGrid(this, wxID_ANY, gridRect_.GetPosition(), gridRect_.GetSize(), wxWANTS_CHARS, wxGridNameStr);
    grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid->EnableGridLines(true);
    grid->SetRowLabelSize(32);
    grid->SetDefaultRowSize(140);
    grid->SetScrollLineX(1);
    grid->SetLabelFont(ArialFont(9));
    grid->SetSelectionMode(wxGrid::wxGridSelectCells);
    grid->UseFixedLayout();
    for (int i = 0; i < kPhotoColumns; ++i)
        AppendGridColumn(grid, ".", 112, true);
    grid->SetColLabelSize(0);
    // With the window colour as selection colour, a selected photo cell isn't painted over with a
    // highlight.
    grid->SetSelectionBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &SkRecoveryKindWindow::OnPhotoCellClicked, this);
    return grid;
}

// A hidden column is still appended and counted by GetNumberCols, so column numbers don't shift.
void SkRecoveryKindWindow::AppendGridColumn(wxGrid *grid, const wxString &label, int width, bool shown)
{
    grid->AppendCols(1);
    const int col = grid->GetNumberCols() - 1;
    if (shown) {
        grid->ShowCol(col);
        grid->SetColLabelValue(col, label);
        grid->SetColSize(col, width);
        grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    } else {
        grid->HideCol(col);
    }
}

// Can be called again on a filled grid, as it touches only labels and widths. It stops at the
// shorter of the column list and the grid's own columns.
void SkRecoveryKindWindow::SetupColumns(int kind, wxGrid *grid)
{
    const KindScreenRow *row = FindKindScreen(kind);
    if (!row || !grid)
        return;
    const std::vector<KindColumn> &list = row->columns;
    for (size_t i = 0; i < list.size() && static_cast<int>(i) < grid->GetNumberCols(); ++i) {
        // A negative width means the room's width less that amount: -200 in a room of 800 gives
        // 600.
        const int width = list[i].width >= 0 ? list[i].width : gridRect_.width + list[i].width;
        grid->SetColLabelValue(static_cast<int>(i), wxGetTranslation(list[i].label));
        // At least one pixel, because wxGrid hides a column of size 0 and gives negative sizes a
        // meaning of their own.
        grid->SetColSize(static_cast<int>(i), std::max(width, 1));
    }
}

// Sets up the column attributes, then posts one event per batch, which OnAddRows turns into rows.
// With 120 items the ranges are 0 to 50, 50 to 100 and 100 to 120, the end being exclusive.
void SkRecoveryKindWindow::QueueRowBatches(ItemList *items, wxGrid *grid, int kind)
{
    // Column 0 is left out because AppendTextRow gives each of its cells a renderer of its own.
    // SetColAttr takes over the attribute, so each column needs a new one.
    for (int col = 1; col < grid->GetNumberCols(); ++col) {
        auto *attr = new wxGridCellAttr;
        attr->SetReadOnly();
        attr->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        grid->SetColAttr(col, attr);
    }
    const int count = items ? static_cast<int>(items->size()) : 0;
    auto queue = [&](int first, int end) {
        auto *record = new TaskRecord;
        record->device = device_;
        record->grid = grid;
        record->items = items;
        record->kind = kind;
        auto *event = new wxCommandEvent(EVT_ADD_ROWS, 0);
        event->SetInt(first);
        event->SetExtraLong(end);
        // The event carries the record as a plain pointer and doesn't free it; OnAddRows does.
        // QueueEvent takes ownership of the event itself.
        event->SetClientData(record);
        GetEventHandler()->QueueEvent(event);
    };
    for (int b = 0; b < count / kRowBatch; ++b)
        queue(kRowBatch * b, kRowBatch * b + kRowBatch);
    if (count % kRowBatch != 0)
        queue(kRowBatch * (count / kRowBatch), count);
}

void SkRecoveryKindWindow::OnAddRows(wxCommandEvent &event)
{
    // Takes ownership, so the record is freed on every return. What the deferred work needs is
    // copied out first, since the record is gone by the time that work may run.
    std::unique_ptr<TaskRecord> record(static_cast<TaskRecord *>(event.GetClientData()));
    if (!record || !record->grid || !record->items)
        return;
    auto *grid = static_cast<wxGrid *>(record->grid);
    ItemList *items = record->items;
    const int kind = record->kind;
    const int first = std::max(0, event.GetInt());
    const long end = event.GetExtraLong();
    // The work holds plain pointers to the grid and the list; both must outlive it, or the waiting
    // work must be run before they go.
    RunPaced([this, grid, items, kind, first, end] {
        // The end is checked against the list when the work runs, not when it was queued.
        const int last = std::min<long>(end, static_cast<long>(items->size()));
        grid->BeginBatch();
        for (int i = first; i < last; ++i)
            AppendTextRow(grid, KindRowTexts(kind, (*items)[i]));
        grid->EndBatch();
    });
}

// Runs the work at once if nothing is waiting and the pass has time left, otherwise puts it at the
// back. Testing the queue first keeps the order: a new batch can't overtake a waiting one, and row
// numbers depend on that.
void SkRecoveryKindWindow::RunPaced(std::function<void()> work)
{
    if (pacedWork_.empty() && !PacedPassSpent())
        work();
    else
        pacedWork_.push_back(std::move(work));
}

// The first call of a pass starts its clock and returns false, so at least one piece of work runs
// per pass, however short the slice is.
bool SkRecoveryKindWindow::PacedPassSpent()
{
    const auto now = pacedClock_();
    if (!pacedPassOpen_) {
        pacedPassOpen_ = true;
        pacedPassStart_ = now;
        return false;
    }
    return now - pacedPassStart_ >= pacedSlice_;
}

// The queue must not be empty. The work is taken out before it runs, so the queue is consistent if
// the work itself calls RunPaced.
void SkRecoveryKindWindow::RunNextPacedWork()
{
    std::function<void()> work = std::move(pacedWork_.front());
    pacedWork_.pop_front();
    work();
}

// Ignores the time slice and returns once the queue is empty. Batches whose events haven't been
// handled yet aren't in this queue and are not included.
void SkRecoveryKindWindow::RunPacedWorkNow()
{
    while (!pacedWork_.empty())
        RunNextPacedWork();
}

void SkRecoveryKindWindow::OnIdle(wxIdleEvent &event)
{
    // Idle time ends a pass; this one drains what the last pass left over.
    pacedPassOpen_ = false;
    while (!pacedWork_.empty() && !PacedPassSpent())
        RunNextPacedWork();
    // Closes the pass so that work arriving after this idle event gets a full slice of its own.
    pacedPassOpen_ = false;
    // Without the request, the next idle event would come only after some other event, and the
    // remaining rows would wait for it.
    if (!pacedWork_.empty())
        event.RequestMore();
    event.Skip();
}

void SkRecoveryKindWindow::AppendTextRow(wxGrid *grid, const std::vector<wxString> &texts)
{
    if (texts.empty())
        return;
    // The new row's number is the count before appending. Selection and ticks use the row number
    // as the item's index, so rows must be added in list order, one for each item.
    const int row = grid->GetNumberRows();
    grid->AppendRows(1);

    // The tick lives in the renderer, so each row needs its own object; the grid takes it over in
    // SetCellRenderer.
    auto *renderer = new SkPhotoCheckCellRender;
    renderer->label = texts[0];
    renderer->checkX = 2;
    renderer->checkY = 120;
    renderer->centred = true;
    renderer->checked = 0;
    grid->SetCellRenderer(row, 0, renderer);
    grid->SetReadOnly(row, 0);
    grid->SetCellValue(row, 0, " ");
    // The other cells are read-only and aligned through their columns (see
    // QueueRowBatches): an attribute object per cell would cost more memory
    // than the texts on a large category.
    const int columns = std::min<int>(grid->GetNumberCols(), static_cast<int>(texts.size()));
    for (int col = 1; col < columns; ++col)
        grid->SetCellValue(row, col, OrSpace(texts[col]));
}

void SkRecoveryKindWindow::StartPhotoGrid(ItemList *items, wxGrid *grid)
{
    // A thumbnail on the first photo is taken to mean that the list was decoded before: all rows
    // are then added directly, without a task. The range is inclusive, hence size - 1. The record
    // can sit on the stack because AddThumbnailRows finishes with it before returning.
    if (items && !items->empty() && static_cast<Photo *>(items->front())->thumbnail) {
        TaskRecord record;
        record.grid = grid;
        record.items = items;
        AddThumbnailRows(wxString::Format("%d:%d", 0, static_cast<int>(items->size()) - 1), record);
        return;
    }
    CountNewTask();
    auto *record = new TaskRecord;
    record->device = device_;
    record->sink = GetEventHandler();
    record->grid = grid;
    record->items = items;
    StartThumbnails(record);
}

void SkRecoveryKindWindow::OnThumbnailBatch(wxThreadEvent &event)
{
    auto &batch = static_cast<SkThreadEvent &>(event);
    std::unique_ptr<TaskRecord> record(static_cast<TaskRecord *>(batch.payload));
    if (!record)
        return;
    // The closure owns copies of everything, as the event and the record are gone when it runs
    // later. The batch's prepare step comes right before its rows, because the cells copy each
    // photo's thumbnail when they are made.
    RunPaced([this, range = batch.GetString().Clone(), prepare = std::move(batch.prepare), taken = *record] {
        if (prepare)
            prepare();
        AddThumbnailRows(range, taken);
    });
}

// Appends the photos of an inclusive range "first:last" in rows of five. Cells are mapped back to
// items by position, so batches must arrive in order and each one but the last must hold a
// multiple of five; a filler cell in the middle would shift all later indices.
void SkRecoveryKindWindow::AddThumbnailRows(const wxString &range, const TaskRecord &record)
{
    if (!record.grid || !record.items)
        return;
    const wxArrayString parts = wxSplit(range, ':', '\\');
    long first = 0;
    long last = 0;
    if (parts.size() < 1 || !parts[0].ToLong(&first))
        first = 0;
    if (parts.size() < 2 || !parts[1].ToLong(&last))
        last = 0;
    // Never show an index the list does not hold.
    const long size = static_cast<long>(record.items->size());
    first = std::max(0L, first);
    last = std::min(last, size - 1);
    // Also covers an empty list, where last has become -1.
    if (last < first)
        return;

    auto *grid = static_cast<wxGrid *>(record.grid);
    ItemList &items = *record.items;
    auto photoCell = [&](int row, int col, long index) {
        auto *photo = static_cast<Photo *>(items[index]);
        auto *renderer = new SkPhotoCheckCellRender;
        renderer->thumbnail = photo->thumbnail;
        renderer->label = photo->fileName;
        renderer->checkX = 2;
        renderer->checkY = 120;
        renderer->centred = false;
        renderer->checked = 0;
        grid->SetCellRenderer(row, col, renderer);
        grid->SetReadOnly(row, col);
        grid->SetCellValue(row, col, " ");
    };

    int row = grid->GetNumberRows();
    const long count = last - first + 1;
    const long rest = count % kPhotoColumns;
    grid->BeginBatch();
    // Adds the full rows only. For "0:11" count is 12 and rest is 2, so the bound is 10: rows
    // start at 0 and 5, and the loop ends with first at 10.
    while (first + kPhotoColumns <= last - rest + 1) {
        grid->InsertRows(row, 1);
        for (int col = 0; col < kPhotoColumns; ++col)
            photoCell(row, col, first + col);
        first += kPhotoColumns;
        ++row;
    }
    // In the same example the last row gets photos 10 and 11 and three filler cells.
    if (rest > 0) {
        grid->InsertRows(row, 1);
        for (int col = 0; col < kPhotoColumns; ++col) {
            if (col < rest) {
                photoCell(row, col, first + col);
            } else {
                grid->SetReadOnly(row, col);
                grid->SetCellValue(row, col, kEmptyCell);
            }
        }
    }
    grid->EndBatch();
}

void SkRecoveryKindWindow::OnTextCellSelected(wxGridEvent &event)
{
    event.Skip();
    auto *grid = dynamic_cast<wxGrid *>(event.GetEventObject());
    const int row = event.GetRow();
    if (!grid || row < 0 || row >= grid->GetNumberRows())
        return;
    SkPhotoCheckCellRender *renderer = CheckRenderer(grid, row, 0);
    if (!renderer)
        return;
    const KindScreenRow *screen = FindKindScreen(currentKind_);
    // The chat is shown only while the category's own node is selected in the tree. The row is
    // used directly as the item's index, so it is checked against the list first.
    if (device_ && screen && screen->conversation && tree_->GetSelection() == categoryItems_[currentKind_] &&
        device_->kindItems[currentKind_] && static_cast<size_t>(row) < device_->kindItems[currentKind_]->size()) {
        const ZvBase *item = (*device_->kindItems[currentKind_])[row];
        std::vector<ChatLine> lines = screen->conversation(item);
        if (currentKind_ == KindMessages)
            AddChatPictures(*static_cast<const Sms *>(item), lines);
        conversation_->ShowConversation(lines);
    }
    if (event.GetCol() == 0) {
        renderer->checked = renderer->checked == 0 ? 1 : 0;
        static_cast<LvGrid *>(grid)->RefreshCell(row, 0);
    }
}

// Rebuilds the text of lines whose messages have attachments and adds their pictures. Lines and
// messages are matched by position, so the lines must come from the same chat in message order.
void SkRecoveryKindWindow::AddChatPictures(const Sms &chat, std::vector<ChatLine> &lines)
{
    // The attachments list names each file once per backup.
    std::map<wxString, const Photo *> byName;
    if (const ItemList *files = device_ ? device_->kindItems[KindMessageAttachments] : nullptr)
        for (const ZvBase *item : *files)
            byName.emplace(static_cast<const Photo *>(item)->fileName, static_cast<const Photo *>(item));
    if (byName.empty())
        return;
    // The view keeps pointers into the cache until the next chat: it is only
    // trimmed here, before a layout.
    constexpr size_t kKeptPictures = 400;
    // A threshold, not a hard limit: one chat may add more, and the cache is emptied when the next
    // one is opened.
    if (chatPictures_.size() > kKeptPictures)
        chatPictures_.clear();
    auto picture = [&](const wxString &name) -> const wxBitmap * {
        auto found = byName.find(name);
        if (found == byName.end() || found->second->path.empty())
            return nullptr;
        // Films and documents are named, not decoded.
        static const wxString kPictures[] = {"jpg", "jpeg", "png", "gif", "heic", "heif", "bmp", "tif", "tiff", "webp"};
        const wxString ext = name.AfterLast('.').Lower();
        // AfterLast returns the whole name when there is no dot, so a file called just "png" would
        // pass as a picture without the first test.
        if (name.Find('.') == wxNOT_FOUND ||
            std::find(std::begin(kPictures), std::end(kPictures), ext) == std::end(kPictures))
            return nullptr;
        std::unique_ptr<wxBitmap> &slot = chatPictures_[found->second->path];
        // A picture that can't be decoded is stored as an invalid bitmap, so it isn't tried again
        // while the cache holds it. The unique_ptr keeps a bitmap's address fixed as the cache
        // grows, which the pointers in the lines need.
        if (!slot) {
            const wxImage image = MakeThumbnailImage(found->second->storedPath);
            slot = std::make_unique<wxBitmap>(image.IsOk() ? wxBitmap(image) : wxBitmap());
        }
        return slot->IsOk() ? slot.get() : nullptr;
    };
    size_t line = 0;
    for (const Message &m : chat.messages) {
        if (line >= lines.size())
            break;
        ChatLine &shown = lines[line++];
        if (!m.hasAttachments())
            continue;
        // The callback's result tells MessageDisplayText whether the attachment is shown as a
        // picture.
        shown.text = ShownText(MessageDisplayText(m, [&](std::string_view name) {
            const wxBitmap *bitmap = picture(ShownText(name));
            if (bitmap)
                shown.pictures.push_back(bitmap);
            return bitmap != nullptr;
        }));
    }
}

void SkRecoveryKindWindow::OnPhotoCellClicked(wxGridEvent &event)
{
    auto *grid = dynamic_cast<wxGrid *>(event.GetEventObject());
    const int row = event.GetRow();
    const int col = event.GetCol();
    // Filler cells have no tick, so the click goes on to the grid's default handling; a click on a
    // photo is used up here.
    if (!grid || row < 0 || col < 0 || grid->GetCellValue(row, col) == kEmptyCell) {
        event.Skip();
        return;
    }
    SkPhotoCheckCellRender *renderer = CheckRenderer(grid, row, col);
    if (!renderer)
        return;
    renderer->checked = renderer->checked == 0 ? 1 : 0;
    static_cast<LvGrid *>(grid)->RefreshCell(row, col);
}

// Calls visit with each tick box in the current grid and the index of its item, in ascending
// order. Only rows already added are visited.
void SkRecoveryKindWindow::ForEachCheckBox(const std::function<void(SkPhotoCheckCellRender &, int32_t)> &visit) const
{
    if (!currentGrid_ || !device_)
        return;
    const int rows = currentGrid_->GetNumberRows();
    if (IsPictureKind(currentKind_)) {
        if (!device_->kindItems[currentKind_])
            return;
        const int n = static_cast<int>(device_->kindItems[currentKind_]->size());
        for (int r = 0; r < rows; ++r) {
            // Row 2, column 3 is item 13. The second condition stops at the last item: with 12
            // items, row 2 ends after column 1.
            for (int c = 0; c < kPhotoColumns && r * kPhotoColumns + c <= n - 1; ++c) {
                if (SkPhotoCheckCellRender *renderer = CheckRenderer(currentGrid_, r, c))
                    visit(*renderer, r * kPhotoColumns + c);
            }
        }
        return;
    }
    for (int r = 0; r < rows; ++r) {
        if (SkPhotoCheckCellRender *renderer = CheckRenderer(currentGrid_, r, 0))
            visit(*renderer, r);
    }
}

void SkRecoveryKindWindow::SetAllChecks(bool state)
{
    ForEachCheckBox([state](SkPhotoCheckCellRender &box, int32_t) { box.checked = state ? 1 : 0; });
}

// Appends to the vector without clearing it, so the caller passes an empty one to get just this
// grid's ticks.
void SkRecoveryKindWindow::CollectCheckedIndices(std::vector<int32_t> &indices) const
{
    ForEachCheckBox([&indices](SkPhotoCheckCellRender &box, int32_t index) {
        if (box.checked)
            indices.push_back(index);
    });
}
