// The category grids: row batches of 50, photo rows of five with "--" cells,
// check marks, "Check All" and the collected indices.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/grid.h>

#include <plist/plist.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

#include "KindScreenTable.h"
#include "KindTable.h"
#include "LvGrid.h"
#include "ScreensFixture.h"
#include "Exporter.h"
#include "OutputFolder.h"
#include "SkKindMessageWindow.h"
#include "SkPhotoCheckCellRender.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"

namespace {

SkPhotoCheckCellRender *Check(wxGrid *grid, int row, int col)
{
    wxGridCellRenderer *renderer = grid->GetCellRenderer(row, col);
    auto *check = dynamic_cast<SkPhotoCheckCellRender *>(renderer);
    renderer->DecRef();
    return check;
}

std::vector<int32_t> Collected(const KindScreen &ks)
{
    std::vector<int32_t> indices;
    ks.screen->CollectCheckedIndices(indices);
    return indices;
}

// Opens a category after the whole scan arrived.
void Open(KindScreen &ks, Device *device, int kind)
{
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(device));
    Pump();
    ks.Select(kind == KindCallHistory ? KindNotes : KindCallHistory);
    ks.Select(kind);
    Pump();
}

void Click(wxGrid *grid, wxEventType type, int row, int col)
{
    wxGridEvent event(grid->GetId(), type, grid, row, col);
    grid->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

TEST(KindGrids, TextRowsArriveInBatchesOfFifty)
{
    struct Case {
        int contacts;
        std::vector<int> rowsAfterEachBatch;
    };
    const Case cases[] = {
        {120, {50, 100, 120}},
        {100, {50, 100}},
        {7, {7}},
        {0, {}},
    };
    for (const Case &c : cases) {
        sample::ContentCounts counts = NoContent();
        counts.contacts = c.contacts;
        SampleDevices sample(counts);
        KindScreen ks;
        // One batch per pass however slow the machine: pacing has its own test.
        ks.screen->SetPacedSlice(std::chrono::hours(1));
        ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
        Pump();
        ks.Select(KindCallHistory);
        ks.screen->GetTree()->SelectItem(ks.screen->GetCategoryItem(KindContacts));
        wxGrid *grid = ks.screen->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetNumberRows(), 0) << "rows are added later, not in the handler";
        for (int rows : c.rowsAfterEachBatch) {
            ks.screen->GetEventHandler()->ProcessPendingEvents();
            EXPECT_EQ(grid->GetNumberRows(), rows) << c.contacts << " contacts";
        }
        Pump();
        EXPECT_EQ(grid->GetNumberRows(), c.contacts);
        EXPECT_EQ(grid->GetNumberCols(), 9);
        if (c.contacts > 0) {
            // Every cell is read-only; the texts sit left, centred vertically.
            const int last = c.contacts - 1;
            for (int col = 0; col < grid->GetNumberCols(); ++col) {
                EXPECT_TRUE(grid->IsReadOnly(0, col) && grid->IsReadOnly(last, col)) << "column " << col;
                if (col == 0)
                    continue;
                int horizontal = 0, vertical = 0;
                grid->GetCellAlignment(last, col, &horizontal, &vertical);
                EXPECT_EQ(horizontal, wxALIGN_LEFT) << "column " << col;
                EXPECT_EQ(vertical, wxALIGN_CENTRE) << "column " << col;
            }
            // "Others" lists every value of the contact, label first.
            const auto *first = static_cast<const Contact *>((*ks.screen->GetDevice()->kindItems[KindContacts])[0]);
            wxString values;
            for (const ContactProperty *p : first->properties)
                values += (values.empty() ? "" : "; ") + (p->label.empty() ? p->value : p->label + ": " + p->value);
            EXPECT_EQ(grid->GetCellValue(0, 8), values);
            EXPECT_FALSE(values.empty());
            EXPECT_EQ(grid->GetColLabelValue(8), "Others");
            // No row is checked just because rows were added.
            EXPECT_TRUE(Collected(ks).empty());
        }
    }
}

TEST(KindGrids, APassThatSpentItsSliceLeavesTheRestForIdleTime)
{
    sample::ContentCounts counts = NoContent();
    counts.calls = 230;
    SampleDevices sample(counts);
    KindScreen ks;
    ks.screen->SetPacedSlice(std::chrono::milliseconds(25));
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(sample.first()));
    Pump();
    ks.Select(KindNotes);
    ks.Select(KindCallHistory);
    wxGrid *calls = ks.screen->GetCurrentGrid();
    wxEvtHandler *handler = ks.screen->GetEventHandler();

    // Each call delivers one batch; the pass lasts until idle time.
    handler->ProcessPendingEvents();
    EXPECT_EQ(calls->GetNumberRows(), 50);
    ks.AdvanceClock(std::chrono::milliseconds(24));
    handler->ProcessPendingEvents();
    EXPECT_EQ(calls->GetNumberRows(), 100) << "time is left in the pass";
    ks.AdvanceClock(std::chrono::milliseconds(1));
    handler->ProcessPendingEvents();
    EXPECT_EQ(calls->GetNumberRows(), 100) << "the slice is spent: the batch waits";
    wxTheApp->ProcessIdle();
    EXPECT_EQ(calls->GetNumberRows(), 150) << "idle time runs the waiting batch";
    // Idle time ended that pass: the next batch starts a fresh one.
    handler->ProcessPendingEvents();
    EXPECT_EQ(calls->GetNumberRows(), 200);
    Pump();
    ASSERT_EQ(calls->GetNumberRows(), 230);
    const ItemList &items = *sample.first()->kindItems[KindCallHistory];
    for (int row : {0, 99, 100, 149, 150, 229})
        EXPECT_EQ(calls->GetCellValue(row, 1), KindRowTexts(KindCallHistory, items[row])[1]) << "row " << row;
}

TEST(KindGrids, FloodsOfBatchesWaitForIdleTimeInOrder)
{
    // With no time to spare per pass, each pass of the event loop takes one
    // batch and the rest wait for idle time, each idle pass taking one more.
    sample::ContentCounts counts = NoContent();
    counts.calls = 230;
    counts.photos = 60;  // 48 in the camera roll: batches of 20, 20 and 8
    SampleDevices sample(counts);
    Device *device = sample.first();
    KindScreen ks;
    ks.screen->SetPacedSlice(std::chrono::milliseconds(0));
    ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(device));
    Pump();

    ks.Select(KindNotes);
    ks.Select(KindCallHistory);
    wxGrid *calls = ks.screen->GetCurrentGrid();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(calls->GetNumberRows(), 50);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(calls->GetNumberRows(), 100);
    // "Check All" while rows still wait covers the whole category.
    ks.screen->GetCheckAll()->SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, 3);
    ks.screen->OnCheckAll(toggled);
    ASSERT_EQ(calls->GetNumberRows(), 230);
    EXPECT_EQ(Collected(ks).size(), 230u);
    Pump();
    ASSERT_EQ(calls->GetNumberRows(), 230);
    const ItemList &items = *device->kindItems[KindCallHistory];
    for (int row = 0; row < 230; ++row)
        ASSERT_EQ(calls->GetCellValue(row, 1), KindRowTexts(KindCallHistory, items[row])[1]) << "row " << row;

    // Photos: the thumbnail task's end waits behind its batches, so Back
    // stays disabled until the last photo row is in.
    ks.Select(KindCameraRoll);
    wxGrid *photos = ks.screen->GetCurrentGrid();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(photos->GetNumberRows(), 4);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(photos->GetNumberRows(), 8);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 1);
    EXPECT_FALSE(ks.screen->GetBackButton()->IsEnabled());
    Pump();
    EXPECT_EQ(photos->GetNumberRows(), 10);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);
    EXPECT_TRUE(ks.screen->GetBackButton()->IsEnabled());
    for (ZvBase *item : *device->kindItems[KindCameraRoll])
        EXPECT_NE(static_cast<Photo *>(item)->thumbnail, nullptr);
}

TEST(KindGrids, CheckMarksToggleOnlyInTheFirstColumnAndCheckAllSetsEveryRow)
{
    sample::ContentCounts counts = NoContent();
    counts.calls = 4;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindCallHistory);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ASSERT_EQ(grid->GetNumberRows(), 4);

    Click(grid, wxEVT_GRID_SELECT_CELL, 2, 0);
    Click(grid, wxEVT_GRID_SELECT_CELL, 1, 3);
    EXPECT_EQ(Collected(ks), std::vector<int32_t>({2}));
    Click(grid, wxEVT_GRID_SELECT_CELL, 2, 0);
    EXPECT_TRUE(Collected(ks).empty());

    ks.screen->GetCheckAll()->SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, 3);
    ks.screen->OnCheckAll(toggled);
    EXPECT_EQ(Collected(ks), std::vector<int32_t>({0, 1, 2, 3}));
    ks.screen->GetCheckAll()->SetValue(false);
    ks.screen->OnCheckAll(toggled);
    EXPECT_TRUE(Collected(ks).empty());
}

TEST(KindGrids, SelectingAChatShowsItsMessagesBesideTheList)
{
    sample::ContentCounts counts = NoContent();
    counts.conversations = 3;
    counts.messages = 9;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindMessages);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetSize().GetWidth(), 280);
    EXPECT_TRUE(ks.screen->GetConversation()->IsShown());

    const ItemList &chats = *sample.first()->kindItems[KindMessages];
    for (int row = 0; row < 3; ++row) {
        Click(grid, wxEVT_GRID_SELECT_CELL, row, 1);
        EXPECT_EQ(ks.screen->GetConversation()->Bubbles().size(), static_cast<Sms *>(chats[row])->messages.size());
    }
    // Another category hides the conversation.
    ks.Select(KindCallHistory);
    EXPECT_FALSE(ks.screen->GetConversation()->IsShown());
}

TEST(KindGrids, PhotoRowsHoldFivePhotosAndTheLastRowEndsInEmptyCells)
{
    // The builder puts every fifth photo into the photo library, the rest
    // into the camera roll: 8, 28 and 25 photos give 7, 23 and 20 there.
    struct Case {
        int written;
        int cameraRoll;
        int rows;
        int photosInLastRow;
    };
    const Case cases[] = {{8, 7, 2, 2}, {28, 23, 5, 3}, {25, 20, 4, 5}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        sample::ContentCounts counts = NoContent();
        counts.photos = c.written;
        SampleDevices sample(counts);
        Device *device = sample.first();
        KindScreen ks;
        ks.screen->OnNotify(nullptr, reinterpret_cast<intptr_t>(device));
        Pump();
        ASSERT_EQ(device->kindItems[KindCameraRoll]->size(), static_cast<size_t>(c.cameraRoll));
        ks.Select(KindCallHistory);
        ks.Select(KindCameraRoll);
        EXPECT_EQ(ks.screen->thumbnailTasksStarted, 1);
        Pump();
        EXPECT_EQ(ks.screen->GetPendingTasks(), 0) << "the thumbnail task was counted and ended";
        EXPECT_TRUE(ks.screen->GetBackButton()->IsEnabled());
        wxGrid *grid = ks.screen->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->GetNumberRows(), c.rows) << c.cameraRoll << " photos";
        if (c.rows == 0)
            continue;
        const int last = c.rows - 1;
        for (int col = 0; col < 5; ++col) {
            if (col < c.photosInLastRow) {
                EXPECT_NE(Check(grid, last, col), nullptr);
                EXPECT_NE(grid->GetCellValue(last, col), "--");
            } else {
                EXPECT_EQ(grid->GetCellValue(last, col), "--");
            }
        }
        // Every photo got its thumbnail before its row was made.
        for (ZvBase *item : *device->kindItems[KindCameraRoll])
            EXPECT_NE(static_cast<Photo *>(item)->thumbnail, nullptr);

        // Check All checks every photo and never an empty cell.
        ks.screen->GetCheckAll()->SetValue(true);
        wxCommandEvent toggled(wxEVT_CHECKBOX, 3);
        ks.screen->OnCheckAll(toggled);
        std::vector<int32_t> expected(c.cameraRoll);
        for (int i = 0; i < c.cameraRoll; ++i)
            expected[i] = i;
        EXPECT_EQ(Collected(ks), expected);

        // A click on a photo toggles it; a click on "--" changes nothing.
        Click(grid, wxEVT_GRID_CELL_LEFT_CLICK, 0, 1);
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(Collected(ks), expected);
        if (c.photosInLastRow < 5) {
            Click(grid, wxEVT_GRID_CELL_LEFT_CLICK, last, 4);
            EXPECT_EQ(Collected(ks), expected);
        }

        // Opened again, the grid is the same and no new task starts.
        ks.Select(KindCallHistory);
        ks.Select(KindCameraRoll);
        Pump();
        EXPECT_EQ(ks.screen->GetCurrentGrid(), grid);
        EXPECT_EQ(ks.screen->thumbnailTasksStarted, 1);
        EXPECT_EQ(grid->GetNumberRows(), c.rows);
    }
}

TEST(KindGrids, RecoverExportsTheCheckedItemsOfTheGridOnShowAndCountsTheTask)
{
    sample::ContentCounts counts = NoContent();
    counts.notes = 5;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    Click(grid, wxEVT_GRID_SELECT_CELL, 1, 0);
    Click(grid, wxEVT_GRID_SELECT_CELL, 3, 0);

    testsupport::TempFolder out("export");
    ks.screen->runTasks = false;  // the export is still running
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    wxCommandEvent click(wxEVT_BUTTON, 1);
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 1);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 1);
    EXPECT_FALSE(ks.screen->GetBackButton()->IsEnabled());

    // A cancelled folder choice or format choice starts nothing.
    ks.screen->outputFolder.clear();
    ks.screen->OnRecover(click);
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    ks.screen->acceptFormats = false;
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 1);

    // The running export ends: progress full, Back free again.
    wxThreadEvent done(wxEVT_THREAD, 14);
    ks.screen->GetEventHandler()->ProcessEvent(done);
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);
    EXPECT_TRUE(ks.screen->GetBackButton()->IsEnabled());
}

// Regression: an export into a backup folder put pages among its stored
// files; one that failed (or succeeded) said nothing at all.
TEST(KindGrids, ExportRefusesBackupFoldersAndEndsWithItsSummary)
{
    sample::ContentCounts counts = NoContent();
    counts.notes = 3;
    SampleDevices sample(counts);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    Click(grid, wxEVT_GRID_SELECT_CELL, 0, 0);
    Click(grid, wxEVT_GRID_SELECT_CELL, 2, 0);
    wxCommandEvent click(wxEVT_BUTTON, 1);

    // Inside the backup: refused with a message, asked again, cancelled.
    ks.screen->outputFolder = wxString::FromUTF8(sample.first()->entry->folder);
    ks.screen->refuseAfterFirst = true;
    ks.screen->OnRecover(click);
    EXPECT_EQ(ks.screen->exportsStarted, 0);
    ASSERT_EQ(ks.screen->folderProblems.size(), 1u);
    EXPECT_EQ(ks.screen->folderProblems[0], FolderProblemText(FolderProblem::InsideBackup));

    testsupport::TempFolder out("export");
    ks.screen->refuseAfterFirst = false;
    ks.screen->folderQuestions = 0;
    ks.screen->outputFolder = wxString::FromUTF8(out.dir().c_str());
    ks.screen->chosenFormats = FormatCsv;
    ks.screen->OnRecover(click);
    Pump();
    EXPECT_EQ(ks.screen->exportsStarted, 1);
    ASSERT_EQ(ks.screen->summaries.size(), 1u);
    EXPECT_EQ(ks.screen->summaries[0].written, 2);
    EXPECT_EQ(ks.screen->summaries[0].failed, 0);
    EXPECT_EQ(SummaryLine(ks.screen->summaries[0]), "2 of 2 items written to " + wxString::FromUTF8(out.dir().c_str()));
    EXPECT_TRUE(std::filesystem::exists(out / "Notes.csv"));
    EXPECT_FALSE(std::filesystem::exists(out / "Notes.html"));  // only the chosen format
    EXPECT_EQ(ks.screen->GetPendingTasks(), 0);
}

TEST(KindGrids, NoteContentsShowTheirTextWithoutMarkup)
{
    SampleDevices sample(NoContent(), /*demo=*/true);
    KindScreen ks;
    Open(ks, sample.first(), KindNotes);
    wxGrid *grid = ks.screen->GetCurrentGrid();
    const ItemList &notes = *sample.first()->kindItems[KindNotes];
    ASSERT_GT(grid->GetNumberRows(), 0);
    bool sawMarkup = false;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        const wxString body = static_cast<Note *>(notes[row])->body;
        sawMarkup = sawMarkup || body.Contains("<");
        EXPECT_FALSE(grid->GetCellValue(row, 2).Contains("<")) << grid->GetCellValue(row, 2);
        // The title's words are still there.
        EXPECT_EQ(grid->GetCellValue(row, 1), static_cast<Note *>(notes[row])->title);
    }
    EXPECT_TRUE(sawMarkup) << "the demo notes carry markup, so this test shows something";
}

TEST(KindGrids, EveryCategoryHasAScreenRowThatFitsItsItems)
{
    ASSERT_EQ(KindScreenRows().size(), KindRows().size());
    std::set<int> icons;
    for (const KindRow &row : KindRows()) {
        SCOPED_TRACE(row.kind);
        const KindScreenRow *screen = FindKindScreen(row.kind);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(icons.insert(screen->icon).second);
        if (row.picture) {
            EXPECT_TRUE(screen->columns.empty());
            EXPECT_EQ(screen->rowTexts, nullptr);
            continue;
        }
        // A row of the item the category's maker makes fills every column,
        // the hidden ones too, and no more.
        ASSERT_FALSE(screen->columns.empty());
        ASSERT_NE(screen->rowTexts, nullptr);
        plist_t record = plist_new_dict();
        std::unique_ptr<ZvBase> item(row.makeItem(record));
        plist_free(record);
        EXPECT_EQ(KindRowTexts(row.kind, item.get()).size(), screen->columns.size() + size_t(screen->hiddenColumns));
    }
    EXPECT_EQ(FindKindScreen(kKindCount), nullptr);
    EXPECT_TRUE(KindRowTexts(KindCallHistory, nullptr).empty());
}
