// LvGrid selection rules and the two cell renderers' drawing.
#include <gtest/gtest.h>

#include <memory>

#include <wx/dc.h>
#include <wx/window.h>
#include <wx/renderer.h>

#include "ControlTestSupport.h"
#include "LvGrid.h"
#include "SkPdfItemGridCellRenderer.h"
#include "SkPhotoCheckCellRender.h"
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

TEST_F(GridTest, SelectedRowsAllListsRowsThenBlockRowsWithRepeats)
{
    grid->SetSelectionMode(wxGrid::wxGridSelectCells);
    grid->SelectRow(0);
    grid->SelectBlock(0, 0, 2, 1, true);
    const wxArrayInt rows = grid->GetSelectedRowsAll();
    std::vector<int> got(rows.begin(), rows.end());
    // Row 0 as a row first, then every row of the blocks; nothing is removed,
    // so row 0 appears more than once (the toolkit also lists a selected row
    // as a block of its own).
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), 0);
    EXPECT_GE(std::count(got.begin(), got.end(), 0), 2);
    EXPECT_EQ(std::count(got.begin(), got.end(), 1), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), 2), 1);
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

TEST_F(RendererTest, PhotoCellCheckedDrawsTheBlueFrameAndBecomes64)
{
    const wxBitmap thumb(skintest::SolidImage(100, 100, 250, 120, 0));
    SkPhotoCheckCellRender cell;
    cell.thumbnail = const_cast<wxBitmap *>(&thumb);
    cell.label = "IMG_0001.JPG";
    cell.checked = 1;
    const wxImage shot = DrawCell(cell, 112, 140);
    EXPECT_EQ(cell.checked, wxCONTROL_CHECKED);
    EXPECT_EQ(cell.checked, 64);
    EXPECT_EQ(Pixel(shot, 1, 70), *wxBLUE);                 // the frame's left side
    EXPECT_EQ(Pixel(shot, 110, 70), *wxBLUE);               // and its right side
    EXPECT_EQ(Pixel(shot, 50, 50), wxColour(250, 120, 0));  // thumbnail at (6, 6)
    EXPECT_EQ(Pixel(shot, 6, 6), wxColour(250, 120, 0));
    EXPECT_NE(Pixel(shot, 5, 5), wxColour(250, 120, 0));
}

TEST_F(RendererTest, CentredCheckedTextCellHasNoFrame)
{
    SkPhotoCheckCellRender cell;
    cell.centred = true;
    cell.checked = 1;
    cell.label = "Anna";
    const wxImage shot = DrawCell(cell, 140, 36);
    EXPECT_EQ(cell.checked, 64);
    EXPECT_NE(Pixel(shot, 1, 30), *wxBLUE);
    EXPECT_NE(Pixel(shot, 138, 18), *wxBLUE);
}

TEST_F(RendererTest, UncheckedPhotoCellWithoutThumbnailDrawsOnlyBoxAndLabel)
{
    SkPhotoCheckCellRender cell;
    cell.label = "IMG_0002.HEIC";
    const wxImage shot = DrawCell(cell, 112, 140);
    EXPECT_EQ(cell.checked, 0);
    EXPECT_EQ(Pixel(shot, 1, 70), *wxWHITE);
    EXPECT_EQ(Pixel(shot, 50, 50), *wxWHITE);  // no thumbnail
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    const wxSize box = cell.GetBestSize(*grid, *grid->GetOrCreateCellAttrPtr(0, 0), dc, 0, 0);
    bool inked = false;
    for (int y = 120; y < 120 + box.y && !inked; ++y)
        for (int x = 2; x < 2 + box.x; ++x)
            if (Pixel(shot, x, y) != *wxWHITE)
                inked = true;
    EXPECT_TRUE(inked);  // the check box
}

TEST_F(RendererTest, CloneStartsFromTheConstructionState)
{
    SkPhotoCheckCellRender cell;
    cell.checked = 1;
    cell.centred = true;
    cell.label = "x";
    std::unique_ptr<wxGridCellRenderer, void (*)(wxGridCellRenderer *)> copy(cell.Clone(),
                                                                             [](wxGridCellRenderer *r) { r->DecRef(); });
    auto *c = dynamic_cast<SkPhotoCheckCellRender *>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->checked, 0);
    EXPECT_FALSE(c->centred);
    EXPECT_TRUE(c->label.empty());
    EXPECT_EQ(c->checkX, 2);
    EXPECT_EQ(c->checkY, 120);
    EXPECT_EQ(c->thumbnail, nullptr);
}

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

}  // namespace
