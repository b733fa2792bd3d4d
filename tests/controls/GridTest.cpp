// LvGrid selection rules, the item table behind the category grids, ticks,
// tips and the cell renderers' drawing.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include <wx/dc.h>
#include <wx/window.h>
#include <wx/renderer.h>

#include "ControlTestSupport.h"
#include "LvGrid.h"
#include "SkPdfItemGridCellRenderer.h"
#include "ItemGridTable.h"
#include "SkCheckTextCellRenderer.h"
#include "SkPhotoCheckCellRender.h"
#include "SkTextCellRenderer.h"
#include "SkinTestSupport.h"

using namespace controltest;

namespace {

class GridTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        grid = new LvGrid(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
        grid->SetColLabelSize(12);
        grid->SetRowLabelSize(0);
        grid->SetDefaultRowSize(36);
        grid->SetSelectionMode(wxGrid::wxGridSelectRows);
        grid->AppendCols(3);
        grid->AppendRows(4);
    }

    // Sends a cell click as wxGrid does; true when a handler consumed it.
    bool ClickCell(int row, bool ctrl)
    {
        wxKeyboardState keys(ctrl, false, false, false);
        wxGridEvent e(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row, 0, -1, -1, true, keys);
        return grid->GetEventHandler()->ProcessEvent(e);
    }

    LvGrid *grid = nullptr;
};

TEST_F(GridTest, CtrlClickTogglesOneRowAndAPlainClickFallsThrough)
{
    grid->SelectRow(1);
    grid->SelectRow(2, true);
    EXPECT_TRUE(ClickCell(1, true));  // selected: deselected
    EXPECT_EQ(grid->GetSelectedRows().size(), 1u);
    EXPECT_FALSE(grid->IsInSelection(1, 0));
    EXPECT_TRUE(grid->IsInSelection(2, 0));

    EXPECT_TRUE(ClickCell(3, true));  // not selected: added
    EXPECT_TRUE(grid->IsInSelection(2, 0));
    EXPECT_TRUE(grid->IsInSelection(3, 0));

    EXPECT_FALSE(ClickCell(0, false));  // skipped: the grid's own handling decides
    EXPECT_TRUE(grid->IsInSelection(2, 0));
    EXPECT_TRUE(grid->IsInSelection(3, 0));
}

TEST_F(GridTest, ClickBelowTheLastRowClearsTheSelectionAndReachesTheGrid)
{
    grid->SelectRow(0);
    grid->SelectRow(3, true);
    grid->SetGridCursor(0, 0);
    // A click on a row keeps the selection and reaches the grid, which moves its cursor.
    wxMouseEvent onRow(wxEVT_LEFT_DOWN);
    onRow.SetEventObject(grid->GetGridWindow());
    onRow.m_x = 10;
    onRow.m_y = 2 * 36 + 5;  // row 2
    grid->GetGridWindow()->GetEventHandler()->ProcessEvent(onRow);
    EXPECT_TRUE(grid->IsSelection());
    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(grid->GetGridWindow());
    up.m_x = 10;
    up.m_y = 2 * 36 + 5;
    grid->GetGridWindow()->GetEventHandler()->ProcessEvent(up);

    wxMouseEvent below(wxEVT_LEFT_DOWN);
    below.SetEventObject(grid->GetGridWindow());
    below.m_x = 10;
    below.m_y = 4 * 36 + 20;
    grid->GetGridWindow()->GetEventHandler()->ProcessEvent(below);
    EXPECT_FALSE(grid->IsSelection());
}

TEST_F(GridTest, SelectedRowsAllNamesEachRowOnce)
{
    // The toolkit reports a selected row both as a row and as a block, and
    // blocks can overlap; a caller that exports or counts the rows must get
    // each one once, the first selected first.
    struct Case {
        const char *what;
        wxGrid::wxGridSelectionModes mode;
        std::vector<std::array<int, 4>> blocks;  // top, left, bottom, right
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"rows", wxGrid::wxGridSelectRows, {{1, 0, 1, 2}, {3, 0, 3, 2}}, {1, 3}},
        {"a row and a block over it", wxGrid::wxGridSelectCells, {{0, 0, 0, 2}, {0, 0, 2, 1}}, {0, 1, 2}},
        {"overlapping blocks", wxGrid::wxGridSelectCells, {{2, 0, 3, 0}, {1, 1, 2, 1}}, {2, 3, 1}},
    };
    for (const Case &c : cases) {
        grid->ClearSelection();
        grid->SetSelectionMode(c.mode);
        for (const auto &b : c.blocks)
            grid->SelectBlock(b[0], b[1], b[2], b[3], true);
        const wxArrayInt rows = grid->GetSelectedRowsAll();
        EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), c.rows) << c.what;
    }
}

TEST_F(GridTest, SelectedRowsAllStartsWithTheFirstSelectedRow)
{
    // The backup list scans the first collected row.
    grid->SelectRow(2);
    grid->SelectRow(3, true);
    const wxArrayInt rows = grid->GetSelectedRowsAll();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], 2);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 3), rows.end());
    grid->ClearSelection();
    EXPECT_TRUE(grid->GetSelectedRowsAll().empty());
}

TEST_F(GridTest, RefreshCellOfAHiddenColumnIsHarmless)
{
    grid->HideCol(1);
    grid->RefreshCell(0, 1);
    grid->RefreshCell(0, 0);
    grid->RefreshCell(99, 0);  // out of range: an empty rectangle
    SUCCEED();
}

class RendererTest : public GridTest {
protected:
    // Draws cell (0, 0) of size w x h with the renderer onto a white picture.
    wxImage DrawCell(wxGridCellRenderer &renderer, int w, int h, bool selected = false)
    {
        wxGridCellAttr *attr = grid->GetOrCreateCellAttr(0, 0);
        wxImage shot = Paint(
            wxSize(w, h),
            [&](wxDC &dc) {
                dc.SetFont(*wxNORMAL_FONT);
                renderer.Draw(*grid, *attr, dc, wxRect(0, 0, w, h), 0, 0, selected);
            },
            *wxWHITE);
        attr->DecRef();
        return shot;
    }
};

TEST_F(RendererTest, BackupCellDrawsThePictureOfItsKindBeforeTheName)
{
    SkPdfItemGridCellRenderer cell;
    ASSERT_TRUE(cell.lockPicture->IsOk());
    ASSERT_TRUE(cell.deletePicture->IsOk());
    const wxImage lock = cell.lockPicture->ConvertToImage();
    const wxImage del = cell.deletePicture->ConvertToImage();
    const int top = (36 - del.GetHeight()) / 2;
    // A point where each picture is opaque and the two differ.
    const int px = 10, py = 12;
    ASSERT_EQ(lock.GetAlpha(px, py), 255);
    ASSERT_EQ(del.GetAlpha(px, py), 255);

    cell.label = "Anna's iPhone";
    cell.iconKind = 0;
    const wxImage withLock = DrawCell(cell, 290, 36);
    EXPECT_TRUE(Near(Pixel(withLock, 4 + px, top + py), Pixel(lock, px, py), 4));
    cell.iconKind = 1;
    const wxImage withDelete = DrawCell(cell, 290, 36);
    EXPECT_TRUE(Near(Pixel(withDelete, 4 + px, top + py), Pixel(del, px, py), 4));
    cell.iconKind = 2;
    const wxImage without = DrawCell(cell, 290, 36);
    EXPECT_EQ(Pixel(without, 4 + px, top + py), *wxWHITE);

    // The name starts after the picture.
    bool inkBefore = false, inkAfter = false;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < del.GetWidth() + 8; ++x)
            inkBefore |= Pixel(without, x, y) != *wxWHITE;
        for (int x = del.GetWidth() + 8; x < 200; ++x)
            inkAfter |= Pixel(without, x, y) != *wxWHITE;
    }
    EXPECT_FALSE(inkBefore);
    EXPECT_TRUE(inkAfter);
}

TEST(ItemGridTable, HiddenItemsKeepTheirPlaceAndTicksAndSortingGoesOnUnderneath)
{
    const std::vector<wxString> names = {"Carla", "anna", "Bert", "Dora", "Ed"};
    ItemGridTable table(names.size(), 1, [&names](size_t i) { return std::vector<wxString>{names[i]}; });
    table.SetChecked(0, true);
    table.SetHidden({1, 0, 0, 1, 0});  // Carla and Dora hidden
    EXPECT_EQ(table.ShownOrder(), (std::vector<size_t>{1, 2, 4}));
    EXPECT_EQ(table.GetNumberRows(), 3);
    EXPECT_EQ(table.ItemCount(), 3u);
    EXPECT_EQ(table.TotalCount(), 5u);
    EXPECT_EQ(table.GetValue(2, 0), "Ed");
    EXPECT_EQ(table.HiddenCheckedCount(), 1u);
    // "Check All" ticks what is shown; the hidden tick stays, and is taken.
    table.SetAllChecked(true);
    EXPECT_TRUE(table.AllChecked());
    EXPECT_EQ(table.CheckedCount(), 4u);
    EXPECT_FALSE(table.IsChecked(3));
    table.SetAllChecked(false);
    EXPECT_FALSE(table.AllChecked());
    EXPECT_EQ(table.CheckedInShownOrder(), (std::vector<size_t>{0}));
    // Sorting while filtered orders the hidden items too.
    table.Sort([&names](size_t a, size_t b) { return names[a].CmpNoCase(names[b]) > 0; });
    EXPECT_EQ(table.ShownOrder(), (std::vector<size_t>{4, 2, 1}));
    table.SetHidden({});
    EXPECT_EQ(table.ShownOrder(), (std::vector<size_t>{4, 3, 0, 2, 1}));
    table.SetHidden({1, 1, 1, 1, 1});
    EXPECT_FALSE(table.AllChecked()) << "nothing shown is not everything ticked";
    EXPECT_EQ(table.GetNumberRows(), 0);
}

TEST(ItemGridTable, TicksStayWithTheirItemsWhateverTheOrder)
{
    const std::vector<wxString> names = {"Carla", "anna", "Bert", "Dora"};
    ItemGridTable table(names.size(), 1, [&names](size_t i) { return std::vector<wxString>{names[i]}; });
    EXPECT_FALSE(table.AllChecked());
    table.SetChecked(1, true);
    table.SetChecked(3, true);
    table.SetChecked(3, true);  // twice is once
    EXPECT_EQ(table.CheckedCount(), 2u);
    table.Sort([&names](size_t a, size_t b) { return names[a].CmpNoCase(names[b]) < 0; });
    EXPECT_EQ(table.ShownOrder(), (std::vector<size_t>{1, 2, 0, 3}));
    EXPECT_EQ(table.GetValue(0, 0), "anna");
    EXPECT_EQ(table.CheckedInShownOrder(), (std::vector<size_t>{1, 3}));
    table.Sort([&names](size_t a, size_t b) { return names[a].CmpNoCase(names[b]) > 0; });
    EXPECT_EQ(table.CheckedInShownOrder(), (std::vector<size_t>{3, 1}));
    EXPECT_EQ(table.CellOf(1), wxGridCellCoords(3, 0));
    table.SetAllChecked(true);
    EXPECT_TRUE(table.AllChecked());
    table.SetChecked(2, false);
    EXPECT_FALSE(table.AllChecked());
    EXPECT_EQ(table.CheckedCount(), 3u);
    // Out of range asks change nothing and read as nothing.
    table.SetChecked(99, true);
    EXPECT_EQ(table.CheckedCount(), 3u);
    EXPECT_EQ(table.ItemAt(4), ItemGridTable::npos);
    EXPECT_EQ(table.GetValue(4, 0), "");

    ItemGridTable empty(0, 3, nullptr);
    EXPECT_EQ(empty.GetNumberRows(), 0);
    EXPECT_FALSE(empty.AllChecked());  // nothing to tick is not "all ticked"
}

TEST(ItemGridTable, PicturesSitFiveARowAndTheLastRowEndsInCellsWithoutItems)
{
    struct Case {
        size_t items;
        int rows;
        int inLastRow;
    };
    for (const Case &c : {Case{7, 2, 2}, Case{10, 2, 5}, Case{1, 1, 1}, Case{0, 0, 0}}) {
        ItemGridTable table(
            c.items, 5, [](size_t i) { return std::vector<wxString>{wxString::Format("IMG_%zu", i)}; }, 5);
        ASSERT_EQ(table.GetNumberRows(), c.rows) << c.items;
        EXPECT_EQ(table.GetNumberCols(), 5);
        for (int col = 0; col < 5 && c.rows > 0; ++col) {
            const size_t item = table.ItemAt(c.rows - 1, col);
            if (col < c.inLastRow) {
                EXPECT_EQ(item, size_t((c.rows - 1) * 5 + col));
                EXPECT_EQ(table.GetValue(c.rows - 1, col), wxString::Format("IMG_%zu", item));
                EXPECT_EQ(table.CellOf(item), wxGridCellCoords(c.rows - 1, col));
            } else {
                EXPECT_EQ(item, ItemGridTable::npos);
                EXPECT_TRUE(table.IsEmptyCell(c.rows - 1, col));  // blank, no stand-in text
            }
        }
    }
}

TEST(ItemGridTable, PicturesAreMadeOnceAndTheLeastRecentlyDrawnGoesFirst)
{
    ItemGridTable table(
        6, 5, [](size_t) { return std::vector<wxString>{"IMG"}; }, 5);
    EXPECT_EQ(table.PictureOf(0), nullptr) << "no maker: no picture";
    std::vector<int> made(6, 0);
    bool ready = false;  // item 5's picture comes later
    table.SetPicture(
        [&](size_t i) {
            ++made[i];
            return i == 5 && !ready ? wxBitmap() : wxBitmap(10 + int(i), 10);
        },
        3);
    // Asked in this order (as cells are drawn), with the pictures made and
    // kept by then. Dropping the first made instead of the least recently
    // drawn would make 0 again at the sixth step.
    const struct {
        size_t item;
        size_t madeSoFar;
        size_t kept;
    } steps[] = {
        {0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {0, 3, 3},             // drawn again: kept, not made again
        {3, 4, 3},                                              // 1 was drawn least recently and goes
        {0, 4, 3}, {1, 5, 3}, {2, 6, 3}, {3, 7, 3}, {5, 8, 3},  // nothing yet: nothing kept...
        {5, 9, 3},                                              // ... and asked again on the next paint
    };
    for (const auto &step : steps) {
        const wxBitmap *picture = table.PictureOf(step.item);
        if (step.item == 5) {
            EXPECT_EQ(picture, nullptr);
        } else {
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->GetWidth(), 10 + int(step.item));
        }
        EXPECT_EQ(table.MadePictureCount(), step.madeSoFar) << "after item " << step.item;
        EXPECT_EQ(table.KeptPictureCount(), step.kept) << "after item " << step.item;
    }
    ready = true;
    EXPECT_NE(table.PictureOf(5), nullptr);
    // Forgotten pictures are made again.
    table.ForgetPictures();
    EXPECT_EQ(table.KeptPictureCount(), 0u);
    const std::vector<int> before = made;
    table.PictureOf(0);
    EXPECT_EQ(made[0], before[0] + 1);
}

// A category grid as the screens build it: a check-box column, text columns.
class ItemGridTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        grid = new LvGrid(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        table = new ItemGridTable(texts.size(), 2, [this](size_t i) { return texts[i]; });
        grid->SetTable(table, true, wxGrid::wxGridSelectRows);
        grid->SetRowLabelSize(0);
        grid->SetColLabelSize(20);
        grid->SetDefaultRowSize(30, true);
        grid->SetColSize(0, 150);
        grid->SetColSize(1, 90);
        grid->SetDefaultRenderer(new SkTextCellRenderer);
        auto *first = new wxGridCellAttr;
        first->SetRenderer(new SkCheckTextCellRenderer);
        grid->SetColAttr(0, first);
        grid->UseItemTicks([this] { ++changes; });
    }

    // A left press in the grid window at (x, y) of its client area.
    void Press(int x, int y)
    {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(grid->GetGridWindow());
        down.m_x = x;
        down.m_y = y;
        grid->GetGridWindow()->GetEventHandler()->ProcessEvent(down);
    }

    // The middle of a row's check box, in grid window coordinates.
    wxPoint BoxCentre(int row)
    {
        SkCheckTextCellRenderer renderer;
        const wxRect box = renderer.CheckRect(*grid, grid->CellToRect(row, 0));
        return wxPoint(box.x + box.width / 2, box.y + box.height / 2);
    }

    std::vector<std::vector<wxString>> texts = {{"Anna Keller", "+49 151 2345678"},
                                                {"Marco Rossi", "+39 347 1122334"},
                                                {"Lucie Martin", "a text far too long for a column of ninety"}};
    LvGrid *grid = nullptr;
    ItemGridTable *table = nullptr;
    int changes = 0;
};

TEST_F(ItemGridTest, OnlyTheCheckBoxTicksAClickOnTheTextSelects)
{
    const wxPoint box = BoxCentre(1);
    Press(box.x, box.y);
    EXPECT_TRUE(table->IsChecked(1));
    EXPECT_EQ(changes, 1);
    Press(box.x, box.y);
    EXPECT_FALSE(table->IsChecked(1));

    // On the name, on another column: the row is selected, nothing is ticked.
    Press(100, BoxCentre(2).y);
    Press(200, BoxCentre(0).y);
    EXPECT_EQ(table->CheckedCount(), 0u);
    EXPECT_EQ(changes, 2);

    // After a new order the box ticks the item now shown in that row.
    table->Sort([](size_t a, size_t b) { return a > b; });
    Press(box.x, BoxCentre(0).y);
    EXPECT_TRUE(table->IsChecked(2));

    // Space ticks the current row, with a modifier it is the grid's.
    grid->SetGridCursor(1, 1);
    wxKeyEvent space(wxEVT_KEY_DOWN);
    space.m_keyCode = WXK_SPACE;
    grid->GetEventHandler()->ProcessEvent(space);
    EXPECT_TRUE(table->IsChecked(1));
    EXPECT_EQ(changes, 4);
}

TEST_F(ItemGridTest, ACutTextShowsWholeInItsTipAndAFittingOneHasNone)
{
    EXPECT_EQ(grid->CutTextTip(2, 1), texts[2][1]);
    EXPECT_EQ(grid->CutTextTip(0, 0), "");
    // The box takes room from the first column's text.
    grid->SetColSize(0, 60);
    EXPECT_EQ(grid->CutTextTip(0, 0), "Anna Keller");
    EXPECT_EQ(grid->CutTextTip(9, 0), "");
}

TEST_F(ItemGridTest, ATickedTextRowDrawsItsBoxTickedAndCutsItsTextInsideTheCell)
{
    auto draw = [this](int row, int col, int width, bool selected) {
        wxGridCellAttrPtr attr = grid->GetOrCreateCellAttrPtr(row, col);
        wxGridCellRenderer *renderer = grid->GetCellRenderer(row, col);
        const wxImage shot = Paint(wxSize(width + 20, 30), [&](wxDC &dc) {
            renderer->Draw(*grid, *attr, dc, wxRect(0, 0, width, 30), row, col, selected);
        });
        renderer->DecRef();
        return shot;
    };
    const wxImage plain = draw(0, 0, 150, false);
    table->SetChecked(0, true);
    const wxImage ticked = draw(0, 0, 150, false);
    bool boxDiffers = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            boxDiffers |= Pixel(plain, x, y) != Pixel(ticked, x, y);
    EXPECT_TRUE(boxDiffers);

    // The long text stops at the cell's edge: the green beyond stays.
    const wxImage cut = draw(2, 1, 90, false);
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(Pixel(cut, 95, y), wxColour(0, 255, 0));
    EXPECT_EQ(Pixel(cut, 2, 2), *wxWHITE);

    // Selected without the focus: a light background, not a dark one.
    const wxImage selected = draw(1, 1, 90, true);
    const wxColour back = Pixel(selected, 1, 1);
    EXPECT_GT(back.Red() + back.Green() + back.Blue(), 3 * 180);
    EXPECT_NE(back, *wxWHITE);
}

// A photo grid of two items, five a row, on `frame`, and its first row's
// cells drawn one at a time as a picture cell 112 pixels wide.
struct PhotoCells {
    static constexpr int w = 112, h = SkPhotoCheckCellRender::kCellHeight;
    LvGrid *grid;
    ItemGridTable *table;
    SkPhotoCheckCellRender renderer;
    wxGridCellAttrPtr attr;

    PhotoCells(wxWindow *frame, ItemGridTable::RowTexts texts, ItemGridTable::Picture picture)
        : grid(new LvGrid(frame, wxID_ANY, wxPoint(0, 0), wxSize(600, 300))),
          table(new ItemGridTable(2, 5, std::move(texts), 5))
    {
        table->SetPicture(std::move(picture));
        grid->SetTable(table, true, wxGrid::wxGridSelectCells);
        attr = grid->GetOrCreateCellAttrPtr(0, 0);
    }

    wxImage Draw(int col)
    {
        return Paint(wxSize(w, h), [&](wxDC &dc) { renderer.Draw(*grid, *attr, dc, wxRect(0, 0, w, h), 0, col, false); });
    }
};

TEST_F(FrameTest, PhotoCellFramesItsPictureMarksATickAndLeavesACellWithoutItemBlank)
{
    const wxBitmap thumb(skintest::SolidImage(100, 60, 250, 120, 0));
    PhotoCells cells(
        frame, [](size_t) { return std::vector<wxString>{"IMG_0001.JPG"}; },
        [&thumb](size_t i) { return i == 0 ? thumb : wxBitmap(); });
    ItemGridTable *table = cells.table;
    SkPhotoCheckCellRender &renderer = cells.renderer;
    const int w = PhotoCells::w, h = PhotoCells::h;
    auto *grid = cells.grid;
    auto draw = [&cells](int col) { return cells.Draw(col); };
    const wxImage photo = draw(0);
    // The picture sits on the name line, centred, inside a thin frame.
    const int left = (w - 100) / 2, top = SkPhotoCheckCellRender::kPad + 100 - 60;
    EXPECT_EQ(Pixel(photo, left + 50, top + 30), wxColour(250, 120, 0));
    EXPECT_NE(Pixel(photo, left - 1, top + 30), wxColour(250, 120, 0));
    EXPECT_NE(Pixel(photo, left - 1, top + 30), *wxWHITE);
    EXPECT_EQ(Pixel(photo, 1, 50), *wxWHITE);  // no tick: no frame round the cell
    // The name is under the picture.
    bool nameInked = false;
    const wxRect name = renderer.TextRect(*grid, wxRect(0, 0, w, h));
    EXPECT_GE(name.y, top + 60);
    for (int y = name.y; y < name.GetBottom(); ++y)
        for (int x = name.x; x < name.GetRight(); ++x)
            nameInked |= Pixel(photo, x, y) != *wxWHITE;
    EXPECT_TRUE(nameInked);

    table->SetChecked(0, true);
    const wxImage ticked = draw(0);
    EXPECT_EQ(Pixel(ticked, 1, 50), wxColour(0x2D, 0x7F, 0xF9));
    EXPECT_EQ(Pixel(ticked, w - 2, 50), wxColour(0x2D, 0x7F, 0xF9));

    // Still waiting for its thumbnail: the picture's place is kept.
    const wxImage waiting = draw(1);
    EXPECT_NE(Pixel(waiting, left + 50, SkPhotoCheckCellRender::kPad + 50), *wxWHITE);

    // After the last picture: nothing at all.
    const wxImage blank = draw(2);
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3)
            ASSERT_EQ(Pixel(blank, x, y), *wxWHITE) << x << "," << y;
}

// An item the backup does not hold: its note, greyed, where its picture
// would be (never a picture, though one could be made), and its name greyed.
TEST_F(FrameTest, PhotoCellOfAnItemWithANoteShowsTheNoteGreyedInPlaceOfItsPicture)
{
    const wxBitmap thumb(skintest::SolidImage(100, 100, 250, 120, 0));
    PhotoCells cells(
        frame,
        [](size_t i) {
            return i == 0 ? std::vector<wxString>{"IMG_0001.JPG"}
                          : std::vector<wxString>{"IMG_0001.JPG", "Not in the backup"};
        },
        [&thumb](size_t) { return thumb; });
    const int w = PhotoCells::w, h = PhotoCells::h;
    auto draw = [&cells](int col) { return cells.Draw(col); };
    // The darkest ink in a rectangle, as the sum of its channels.
    auto darkest = [](const wxImage &image, const wxRect &room) {
        int least = 3 * 255;
        for (int y = room.y; y < room.GetBottom(); ++y)
            for (int x = room.x; x < room.GetRight(); ++x) {
                const wxColour c = Pixel(image, x, y);
                least = std::min(least, c.Red() + c.Green() + c.Blue());
            }
        return least;
    };
    const wxImage held = draw(0), missing = draw(1);
    const wxRect picture((w - 100) / 2, SkPhotoCheckCellRender::kPad, 100, 100);
    const wxRect name = cells.renderer.TextRect(*cells.grid, wxRect(0, 0, w, h));
    EXPECT_EQ(Pixel(held, picture.x + 50, picture.y + 50), wxColour(250, 120, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_NE(Pixel(missing, x, y), wxColour(250, 120, 0)) << x << "," << y;
    // The note is written inside the picture's place, in grey.
    const int note = darkest(missing, wxRect(picture).Deflate(4));
    EXPECT_LT(note, 3 * 200);
    EXPECT_GT(note, 3 * 80);
    // The name is there, lighter than a held item's.
    EXPECT_LT(darkest(missing, name), 3 * 230);
    EXPECT_GT(darkest(missing, name), darkest(held, name) + 60);
}

}  // namespace
