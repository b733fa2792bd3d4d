// The category grids of the recovery screen: tables that read the kind's
// items (nothing is copied into the grid), sorted by a column header, ticked
// by their check boxes; photo grids whose thumbnails arrive in batches from
// the thumbnail task.
#include "KindGridArea.h"

#include <algorithm>
#include <memory>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "FaceValues.h"
#include "ItemGridTable.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "LvGrid.h"
#include "PictureViewer.h"
#include "SkCheckTextCellRenderer.h"
#include "SkPhotoCheckCellRender.h"
#include "SkTextCellRenderer.h"
#include "Tasks.h"
#include "Thumbnail.h"

namespace {

// The category whose grid this is on the device's screen, or -1.
int KindOfGrid(const Device &device, const wxGrid *grid)
{
    for (size_t k = 0; k < device.kindGrids.size(); ++k)
        if (device.kindGrids[k] == grid)
            return int(k);
    return -1;
}

constexpr int kPhotoColumns = 5;
constexpr int kDetailsGap = 4;  // between a grid and its details pane
// Columns fit the widest of this many rows, spread over the list: measuring
// every row of a large category would hold the window up.
constexpr int kMeasuredRows = 300;
constexpr int kWidestColumn = 280;        // a longer text ends in "…" and shows whole in a tip
constexpr int kFirstColumnAtLeast = 180;  // the row's name, beside its check box
constexpr int kColumnAtLeast = 110;

// Five pictures a row across the whole width.
int PhotoSide(int width)
{
    return std::max(SkPhotoCheckCellRender::kPictureSide + 2 * SkPhotoCheckCellRender::kPad,
                    (width - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) - 2) / kPhotoColumns);
}

// The height of the pane under a grid with details.
int DetailsHeight()
{
    return FaceAt("/face/kindwindow/grid/details").height;
}

ItemGridTable *TableOf(wxGrid *grid)
{
    return grid ? dynamic_cast<ItemGridTable *>(grid->GetTable()) : nullptr;
}

// The first Date column: the one a list that opens newest first is sorted by.
int DateColumn(const Category &screen)
{
    for (size_t i = 0; i < screen.columns.size(); ++i)
        if (screen.columns[i].sort == SortAs::Date)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

void KindGridArea::Create(wxWindow *parent, int checkAllId, Hooks hooks)
{
    parent_ = parent;
    hooks_ = std::move(hooks);
    const FaceRect room = FaceAt("/face/kindwindow/grid");
    room_ = wxRect(room.x, room.y, room.width, room.height);
    checkAll_ = new wxCheckBox(parent, checkAllId, "..", wxPoint(room_.x + 4, room_.y + room_.height + 2));
    checkAll_->SetBackgroundColour(*wxWHITE);
    checkAll_->SetForegroundColour(*wxBLACK);
}

void KindGridArea::Place(const wxRect &room)
{
    room_ = room;
    checkAll_->Move(room_.x + 4, room_.y + room_.height + 2);
    if (details_)
        details_->SetSize(room_.x, room_.GetBottom() + 1 - DetailsHeight(), room_.width, DetailsHeight());
    if (!device_)
        return;
    for (int kind = 0; kind < CategoryCount(); ++kind)
        if (auto *grid = static_cast<wxGrid *>(device_->kindGrids[size_t(kind)]))
            SizeGrid(kind, grid);
}

void KindGridArea::SizeGrid(int kind, wxGrid *grid)
{
    const Category *screen = FindKind(kind);
    if (!screen || !grid)
        return;
    const int width = screen->gridWidth > 0 ? screen->gridWidth : room_.width;
    const int height = screen->details ? room_.height - DetailsHeight() - kDetailsGap : room_.height;
    const wxRect rect(room_.GetPosition(), wxSize(width, height));
    if (grid->GetRect() == rect)
        return;
    grid->SetSize(rect);
    if (IsPictureKind(kind)) {
        grid->SetDefaultColSize(PhotoSide(width), true);
        grid->ForceRefresh();
    } else {
        SetupColumns(kind, grid);
    }
}

void KindGridArea::Leave()
{
    checkAll_->SetValue(false);
    if (current_) {
        current_->Hide();
        // A hidden photo grid holds no bitmaps; they are made again when shown.
        if (ItemGridTable *table = TableOf(current_))
            table->ForgetPictures();
    }
}

bool KindGridArea::Open(int kind)
{
    ItemList *items = device_ && kind >= 0 && kind < CategoryCount() ? device_->kindItems[kind] : nullptr;
    if (!FindKind(kind) || !items)
        return false;
    currentKind_ = kind;
    currentItems_ = items;
    wxWindow *&grid = device_->kindGrids[size_t(kind)];
    if (!grid)
        grid = CreateGrid(kind, true);
    current_ = static_cast<wxGrid *>(grid);
    // Made, or last shown, at another size of the window.
    SizeGrid(kind, current_);
    const auto waiting = std::find(picturesWaiting_.begin(), picturesWaiting_.end(), current_);
    if (waiting != picturesWaiting_.end()) {
        picturesWaiting_.erase(waiting);
        if (hooks_.startThumbnails)
            hooks_.startThumbnails(items, current_);
    }
    if (!IsPictureKind(kind))
        SetupColumns(kind, current_);
    return true;
}

void KindGridArea::Close()
{
    if (current_) {
        current_->Hide();
        current_ = nullptr;
    }
    if (details_)
        details_->Hide();
}

LvGrid *KindGridArea::CreateGrid(int kind, bool shown)
{
    const Category *screen = FindKind(kind);
    ItemList *items = device_ ? device_->kindItems[kind] : nullptr;
    if (!screen || !items)
        return nullptr;
    const bool pictures = IsPictureKind(kind);
    const int width = screen->gridWidth > 0 ? screen->gridWidth : room_.width;
    const int height = screen->details ? room_.height - DetailsHeight() - kDetailsGap : room_.height;
    auto *grid = new LvGrid(parent_, wxID_ANY, room_.GetPosition(), wxSize(width, height), wxWANTS_CHARS, wxGridNameStr);
    // A grid at the address of one gone is not waiting for anything.
    picturesWaiting_.erase(std::remove(picturesWaiting_.begin(), picturesWaiting_.end(), grid), picturesWaiting_.end());
    // Shown by ShowCurrent, once its columns and its pane are in place.
    grid->Hide();
    const int columns = pictures ? kPhotoColumns : static_cast<int>(screen->columns.size());

    auto *table = new ItemGridTable(
        items->size(), columns, [items, screen](size_t i) { return KindRowTexts(*screen, (*items)[i]); },
        pictures ? kPhotoColumns : 1);
    if (pictures) {
        // Photos keep their thumbnails compressed; the table keeps bitmaps
        // only for the cells lately drawn. Failures share one placeholder,
        // read from the theme when first needed.
        auto placeholder = std::make_shared<std::unique_ptr<wxBitmap>>();
        table->SetPicture([items, placeholder](size_t i) {
            const PackedThumbnail &thumbnail = static_cast<Photo *>((*items)[i])->thumbnail;
            if (thumbnail.IsWaiting())
                return wxBitmap();
            const wxImage image = thumbnail.Unpack();
            if (image.IsOk())
                return wxBitmap(image);
            if (!*placeholder)
                placeholder->reset(LoadThumbnailPlaceholder());
            return **placeholder;
        });
    }
    grid->SetTable(table, true, pictures ? wxGrid::wxGridSelectCells : wxGrid::wxGridSelectRows);
    grid->SetRowLabelSize(0);
    grid->SetScrollLineX(1);
    grid->UseFixedLayout();
    grid->EnableGridLines(pictures);
    grid->SetGridLineColour(FaceColourAt("/face/kindwindow/grid/line-colour"));
    grid->SetDefaultCellBackgroundColour(*wxWHITE);
    grid->SetDefaultCellTextColour(FaceColourAt("/face/kindwindow/text-colour"));
    grid->SetSelectionBackground(FaceColourAt("/face/kindwindow/grid/selection-colour"));
    grid->SetSelectionForeground(*wxWHITE);
    grid->UseItemTicks([this, kind] {
        ShowTickState();
        if (hooks_.ticksChanged)
            hooks_.ticksChanged(kind);
    });

    if (pictures) {
        // Five pictures a row across the whole width, no labels.
        grid->SetColLabelSize(0);
        grid->SetDefaultColSize(PhotoSide(width), true);
        grid->SetDefaultRowSize(SkPhotoCheckCellRender::kCellHeight, true);
        grid->SetDefaultRenderer(new SkPhotoCheckCellRender);
        // A cell grid only moves its cursor on a click or a key; the picture
        // there is shown selected, so there is something to tick with Space.
        grid->Bind(wxEVT_GRID_SELECT_CELL, [grid](wxGridEvent &event) {
            event.Skip();
            grid->SelectBlock(event.GetRow(), event.GetCol(), event.GetRow(), event.GetCol());
        });
        // Double-click or Enter shows the picture larger.
        grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK,
                   [this, grid, kind](wxGridEvent &event) { ShowPicture(kind, grid, event.GetRow(), event.GetCol()); });
        grid->Bind(wxEVT_KEY_DOWN, [this, grid, kind](wxKeyEvent &event) {
            const int key = event.GetKeyCode();
            if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers())
                ShowPicture(kind, grid, grid->GetGridCursorRow(), grid->GetGridCursorCol());
            else
                event.Skip();
        });
    } else {
        // Headers as large as the rows they name.
        grid->SetLabelFont(
            ArialFont(std::max(FaceFontSize("/face/kindwindow/grid-label"), grid->GetDefaultCellFont().GetPointSize())));
        grid->SetDefaultRowSize(30, true);
        grid->SetDefaultRenderer(new SkTextCellRenderer);
        auto *first = new wxGridCellAttr;
        first->SetRenderer(new SkCheckTextCellRenderer);
        grid->SetColAttr(0, first);
        grid->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent &event) { OnTextCellSelected(event); });
        grid->Bind(wxEVT_GRID_COL_SORT, [this](wxGridEvent &event) { OnColumnSort(event); });
    }
    grid->EnableEditing(false);

    if (screen->listDate) {
        // Newest first; items of the same date keep the library's order.
        std::vector<wxString> dates(items->size());
        for (size_t i = 0; i < items->size(); ++i)
            dates[i] = screen->listDate((*items)[i]);
        table->Sort([&dates](size_t a, size_t b) { return CompareShownTexts(dates[b], dates[a], SortAs::Date) < 0; });
        if (!pictures && DateColumn(*screen) >= 0)
            grid->SetSortingColumn(DateColumn(*screen), false);
    }
    if (pictures) {
        if (!items->empty() && !static_cast<Photo *>(items->front())->thumbnail.IsWaiting())
            grid->Refresh(false);  // shown before: the thumbnails are there
        else if (!shown)
            picturesWaiting_.push_back(grid);
        else if (hooks_.startThumbnails)
            hooks_.startThumbnails(items, grid);
    }
    return grid;
}

void KindGridArea::SetupColumns(int kind, wxGrid *grid)
{
    const Category *screen = FindKind(kind);
    ItemGridTable *table = TableOf(grid);
    if (!screen || !table || IsPictureKind(kind))
        return;
    const int columns = std::min<int>(grid->GetNumberCols(), static_cast<int>(screen->columns.size()));
    wxClientDC dc(grid->GetGridWindow());

    // Each column as wide as its label and its widest measured text.
    std::vector<int> widths(columns, 0), labels(columns, 0);
    dc.SetFont(grid->GetLabelFont());
    for (int col = 0; col < columns; ++col) {
        const wxString label = wxGetTranslation(screen->columns[col].label);
        grid->SetColLabelValue(col, label);
        labels[col] = widths[col] = dc.GetTextExtent(label).x + 24;  // room for the sort arrow
    }
    grid->SetColLabelSize(dc.GetCharHeight() + 10);
    dc.SetFont(grid->GetDefaultCellFont());
    const int rows = grid->GetNumberRows();
    const int step = std::max(1, rows / kMeasuredRows);
    for (int row = 0; row < rows; row += step) {
        for (int col = 0; col < columns; ++col) {
            const wxString text = grid->GetCellValue(row, col);
            if (text.empty())
                continue;
            wxGridCellRenderer *renderer = grid->GetCellRenderer(row, col);
            auto *cell = dynamic_cast<SkTextCellRenderer *>(renderer);
            const wxRect room = cell ? cell->TextRect(*grid, wxRect(0, 0, 1000, 30)) : wxRect(0, 0, 1000, 30);
            renderer->DecRef();
            widths[col] = std::max(widths[col], dc.GetTextExtent(text).x + (1000 - room.width));
        }
    }
    // What is left of the grid's width goes to the filling column; when the
    // texts want more than there is, the widest give way first, down to
    // their labels, so that few columns never need sideways scrolling.
    int room = grid->GetSize().x - 2;
    if (rows * grid->GetDefaultRowSize() + grid->GetColLabelSize() > grid->GetSize().y)
        room -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    for (int col = 0; col < columns; ++col)
        widths[col] = std::max(labels[col], std::min(widths[col], kWidestColumn));
    auto sum = [](const std::vector<int> &list) {
        int total = 0;
        for (int w : list)
            total += w;
        return total;
    };
    if (sum(widths) > room) {
        // A column gives way down to its label, but a text stays readable:
        // rather sideways scrolling than a list of "E…".
        std::vector<int> least(columns);
        for (int col = 0; col < columns; ++col) {
            // Dates and sizes are short and read whole or not at all.
            const bool whole = screen->columns[col].sort != SortAs::Text;
            least[col] = std::max(labels[col],
                                  whole ? widths[col]
                                        : std::min(widths[col], col == 0 ? kFirstColumnAtLeast : kColumnAtLeast));
        }
        std::vector<int> capped = widths;
        for (int cap = kWidestColumn; cap > 0 && sum(capped) > room; cap -= 4)
            for (int col = 0; col < columns; ++col)
                capped[col] = std::max(least[col], std::min(widths[col], cap));
        widths = capped;
    }
    const int total = sum(widths);
    for (int col = 0; col < columns; ++col)
        if (screen->columns[col].fill && total < room)
            widths[col] += room - total;
    grid->BeginBatch();
    for (int col = 0; col < columns; ++col)
        grid->SetColSize(col, widths[col]);
    grid->EndBatch();
}

void KindGridArea::SortGrid(wxGrid *grid, int kind, int col, bool forward)
{
    const Category *screen = FindKind(kind);
    ItemGridTable *table = TableOf(grid);
    ItemList *items = device_ ? device_->kindItems[kind] : nullptr;
    if (!screen || !table || !items || col < 0 || col >= static_cast<int>(screen->columns.size()))
        return;
    const SortAs sort = screen->columns[col].sort;
    // The selected item stays selected wherever it goes.
    const size_t selected = grid->IsSelection() ? table->ItemAt(grid->GetGridCursorRow()) : ItemGridTable::npos;
    std::vector<wxString> keys(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
        const std::vector<wxString> texts = KindRowTexts(*screen, (*items)[i]);
        if (col < static_cast<int>(texts.size()))
            keys[i] = texts[col];
    }
    // A date column lists newest first, the others from A or the smallest.
    const bool descending = (sort == SortAs::Date) == forward;
    table->Sort([&keys, sort, descending](size_t a, size_t b) {
        // Empty values stay at the end both ways.
        if (keys[a].empty() != keys[b].empty())
            return keys[b].empty();
        const int c = CompareShownTexts(keys[a], keys[b], sort);
        return descending ? c > 0 : c < 0;
    });
    grid->SetSortingColumn(col, !descending);
    grid->ClearSelection();
    if (selected != ItemGridTable::npos) {
        const wxGridCellCoords at = table->CellOf(selected);
        grid->SetGridCursor(at.GetRow(), grid->GetGridCursorCol());
        grid->SelectRow(at.GetRow());
        grid->MakeCellVisible(at.GetRow(), 0);
    }
    grid->ForceRefresh();
}

void KindGridArea::OnColumnSort(wxGridEvent &event)
{
    auto *grid = dynamic_cast<wxGrid *>(event.GetEventObject());
    const int col = event.GetCol();
    // The sorting is done here; the toolkit would only flip the arrow.
    event.Veto();
    if (!grid || !device_)
        return;
    const int kind = KindOfGrid(*device_, grid);
    // Again on the same column: the other way round.
    const Category *screen = FindKind(kind);
    if (!screen || col < 0 || col >= static_cast<int>(screen->columns.size()))
        return;
    bool forward = true;
    if (grid->IsSortingBy(col)) {
        const bool ascending = grid->IsSortOrderAscending();
        const bool wasForward = (screen->columns[col].sort == SortAs::Date) != ascending;
        forward = !wasForward;
    }
    SortGrid(grid, kind, col, forward);
}

void KindGridArea::ShowCurrent()
{
    if (!current_)
        return;
    const Category *screen = FindKind(currentKind_);
    if (screen && screen->details) {
        if (!details_) {
            details_ = new wxTextCtrl(
                parent_, wxID_ANY, wxString(), wxPoint(room_.x, room_.GetBottom() + 1 - DetailsHeight()),
                wxSize(room_.width, DetailsHeight()), wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_SIMPLE);
            details_->SetBackgroundColour(*wxWHITE);
            details_->SetMargins(6, 4);
            details_->SetForegroundColour(FaceColourAt("/face/kindwindow/text-colour"));
        }
        ShowDetails(currentKind_, current_, current_->IsSelection() ? current_->GetGridCursorRow() : -1);
        details_->Show();
    } else if (details_) {
        details_->Hide();
    }
    ShowTickState();
    current_->Show();
}

void KindGridArea::ShowDetails(int kind, wxGrid *grid, int row)
{
    const Category *screen = FindKind(kind);
    ItemGridTable *table = TableOf(grid);
    ItemList *items = device_ ? device_->kindItems[kind] : nullptr;
    if (!details_ || !screen || !screen->details)
        return;
    const size_t item = table && items ? table->ItemAt(row) : ItemGridTable::npos;
    if (item == ItemGridTable::npos || item >= items->size()) {
        details_->ChangeValue(table && table->ItemCount() > 0 ? _("Select a row to see all of it here.") : wxString());
        return;
    }
    details_->ChangeValue(screen->details((*items)[item]));
}

void KindGridArea::ApplyLanguage()
{
    checkAll_->SetLabel(_("Check All"));
    checkAll_->SetSize(checkAll_->GetBestSize());
    if (!device_)
        return;
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        auto *grid = static_cast<wxGrid *>(device_->kindGrids[size_t(kind)]);
        if (!grid || IsPictureKind(kind))
            continue;
        // The values are read again when painted, so they change language too.
        if (ItemGridTable *table = TableOf(grid))
            table->ForgetCachedTexts();
        SetupColumns(kind, grid);
        grid->ForceRefresh();
    }
    if (current_ && details_ && details_->IsShown())
        ShowDetails(currentKind_, current_, current_->IsSelection() ? current_->GetGridCursorRow() : -1);
}

void KindGridArea::ShowThumbnails(const wxString &range, const TaskRecord &record)
{
    // The rows are there from the start; a batch only brings pictures.
    if (record.grid && !range.empty())
        static_cast<wxWindow *>(record.grid)->Refresh(false);
}

void KindGridArea::OnTextCellSelected(wxGridEvent &event)
{
    event.Skip();
    auto *grid = dynamic_cast<wxGrid *>(event.GetEventObject());
    ItemGridTable *table = TableOf(grid);
    const int row = event.GetRow();
    if (!table || row < 0 || row >= grid->GetNumberRows() || !device_)
        return;
    const int kind = KindOfGrid(*device_, grid);
    const Category *screen = FindKind(kind);
    ItemList *items = kind >= 0 ? device_->kindItems[kind] : nullptr;
    const size_t item = table->ItemAt(row);
    if (!screen || !items || item == ItemGridTable::npos || item >= items->size())
        return;
    if (screen->Has(CategoryConversation) && kind == currentKind_ && hooks_.chatChosen)
        hooks_.chatChosen(*screen, kind, (*items)[item]);
    if (screen->details && kind == currentKind_)
        ShowDetails(kind, grid, row);
}

void KindGridArea::ShowPicture(int kind, wxGrid *grid, int row, int col)
{
    ItemGridTable *table = TableOf(grid);
    ItemList *items = device_ ? device_->kindItems[kind] : nullptr;
    const size_t item = table ? table->ItemAt(row, col) : ItemGridTable::npos;
    if (!items || item == ItemGridTable::npos || item >= items->size())
        return;
    const std::vector<size_t> order = table->ShownOrder();
    const size_t at = size_t(std::find(order.begin(), order.end(), item) - order.begin());
    PictureViewer viewer(parent_, device_->entry, *items, order, at);
    viewer.ShowModal();
    // The grid follows to the last picture viewed.
    const wxGridCellCoords cell = table->CellOf(order[viewer.At()]);
    if (cell.GetRow() >= 0) {
        grid->SetGridCursor(cell);
        grid->MakeCellVisible(cell);
    }
}

void KindGridArea::SetAllChecks(bool state)
{
    if (ItemGridTable *table = TableOf(current_))
        table->SetAllChecked(state);
    ShowTickState();
    if (current_ && hooks_.ticksChanged)
        hooks_.ticksChanged(currentKind_);
}

ItemGridTable *KindGridArea::TableOfKind(int kind) const
{
    if (!device_ || kind < 0 || kind >= CategoryCount())
        return nullptr;
    return TableOf(static_cast<wxGrid *>(device_->kindGrids[size_t(kind)]));
}

void KindGridArea::SetEveryCheck(bool state)
{
    if (!device_)
        return;
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        ItemList *items = device_->kindItems[kind];
        if (!items || items->empty())
            continue;
        wxWindow *&grid = device_->kindGrids[size_t(kind)];
        if (!grid && state)
            grid = CreateGrid(kind, false);
        if (ItemGridTable *table = TableOfKind(kind)) {
            table->SetAllChecked(state);
            grid->Refresh(false);
        }
    }
    ShowTickState();
}

std::vector<TickedItems> KindGridArea::CollectTicked() const
{
    std::vector<TickedItems> ticked;
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        ItemGridTable *table = TableOfKind(kind);
        if (!table || table->CheckedCount() == 0)
            continue;
        TickedItems part;
        part.kind = kind;
        part.items = device_->kindItems[kind];
        for (size_t item : table->CheckedInShownOrder())
            part.selected.push_back(static_cast<int32_t>(item));
        ticked.push_back(std::move(part));
    }
    return ticked;
}

size_t KindGridArea::TickedCount(int kind) const
{
    const ItemGridTable *table = TableOfKind(kind);
    return table ? table->CheckedCount() : 0;
}

bool KindGridArea::EverythingTicked() const
{
    if (!device_)
        return false;
    bool any = false;
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        const ItemList *items = device_->kindItems[kind];
        if (!items || items->empty())
            continue;
        if (TickedCount(kind) < items->size())
            return false;
        any = true;
    }
    return any;
}

void KindGridArea::CollectCheckedIndices(std::vector<int32_t> &indices) const
{
    // Written in the order the list shows them.
    if (ItemGridTable *table = TableOf(current_))
        for (size_t item : table->CheckedInShownOrder())
            indices.push_back(static_cast<int32_t>(item));
}

void KindGridArea::ShowTickState()
{
    const ItemGridTable *table = TableOf(current_);
    checkAll_->SetValue(table && table->AllChecked());
}
