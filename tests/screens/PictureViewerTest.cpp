// The picture viewer of the photo grids: opened by double-click or Enter on
// a picture, it shows the whole picture with its name, size and pixel
// dimensions, steps through the grid with the arrows, closes with Escape, and
// says in a sentence what it cannot show.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/grid.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ItemGridTable.h"
#include "KindTable.h"
#include "PictureViewer.h"
#include "ScreensFixture.h"

namespace {

// Looks through the live top-level windows and accepts a viewer only while it is modal, so one
// that has been closed but is not yet deleted does not count as open. Null means no viewer is up.
PictureViewer *OpenViewer()
{
    for (wxWindow *window : wxTopLevelWindows)
        if (auto *viewer = dynamic_cast<PictureViewer *>(window); viewer && viewer->IsModal())
            return viewer;
    return nullptr;
}

// Hands the event straight to the window's handler, so neither keyboard focus nor a real key press
// is needed, and the key has been dealt with when this returns.
void PressKey(wxWindow *window, int key, wxEventType type = wxEVT_CHAR_HOOK)
{
    wxKeyEvent event(type);
    event.m_keyCode = key;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Runs `look` on the viewer that `open` shows, then closes it with Escape;
// false when no viewer was shown.
bool WhileShown(const std::function<void()> &open, const std::function<void(PictureViewer &)> &look)
{
    bool shown = false;
    // Queued before open() is called because open() does not return while the viewer is modal; the
    // viewer's own event loop is what runs this call.
    wxTheApp->CallAfter([&] {
        PictureViewer *viewer = OpenViewer();
        if (!viewer)
            return;
        shown = true;
        look(*viewer);
        // Ends the modal loop, which lets open() return. Without it the test would hang here.
        PressKey(viewer, WXK_ESCAPE);
    });
    open();
    return shown;
}

// The item is an index into the device's camera roll list, not a grid position; callers translate
// row and column through the table's ItemAt first.
const Photo &PhotoOf(Device *device, size_t item)
{
    return *static_cast<const Photo *>((*device->kindItems[KindCameraRoll])[item]);
}

}  // namespace

// The demo backup's camera roll, open in its grid.
class PictureViewerOnCameraRoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenKind(ks, device, KindCameraRoll);
        grid = ks.screen->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        table = dynamic_cast<ItemGridTable *>(grid->GetTable());
        ASSERT_NE(table, nullptr);
        // The tests below use columns 0 to 3 of the first row.
        ASSERT_GE(table->ItemCount(), 4u);
    }

    // Members are built in this order and destroyed in reverse: the device comes from the sample,
    // and the screen showing it goes before the sample does.
    SampleDevices sample{NoContent(), /*demo=*/true};
    Device *device = sample.first();
    KindScreen ks;
    wxGrid *grid = nullptr;
    ItemGridTable *table = nullptr;
};

TEST_F(PictureViewerOnCameraRoll, ShowsTheWholePictureWithItsDetailsAndTheArrowsStepThroughTheGrid)
{
    const Photo &first = PhotoOf(device, table->ItemAt(0, 0));
    const Photo &second = PhotoOf(device, table->ItemAt(0, 1));
    // Loaded from the stored file here, so the expected dimensions do not depend on the viewer.
    wxImage stored;
    ASSERT_TRUE(stored.LoadFile(wxString::FromUTF8(first.storedPath)));

    const bool shown = WhileShown(
        [&] {
            wxGridEvent dclick(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, 0, 0);
            grid->GetEventHandler()->ProcessEvent(dclick);
        },
        [&](PictureViewer &viewer) {
            EXPECT_EQ(viewer.NameText(), first.fileName);
            EXPECT_EQ(viewer.MessageText(), "");
            // The picture at its own size, not the grid's thumbnail.
            EXPECT_EQ(viewer.Picture().GetSize(), stored.GetSize());
            const wxString info = viewer.InfoText();
            EXPECT_NE(info.Find(first.sizeText), wxNOT_FOUND) << info;
            EXPECT_NE(info.Find(wxString::Format(L"%d \u00d7 %d", stored.GetWidth(), stored.GetHeight())), wxNOT_FOUND)
                << info;
            EXPECT_NE(info.Find(wxString::Format("1 of %zu", table->ItemCount())), wxNOT_FOUND) << info;

            PressKey(&viewer, WXK_RIGHT);
            EXPECT_EQ(viewer.NameText(), second.fileName) << "Right shows the grid's next picture";
            PressKey(&viewer, WXK_LEFT);
            // The column goes 0, 1, 0 and stays at 0 on this second Left. The Right that follows
            // leaves it at 1, so the cursor check at the end cannot pass merely because the grid
            // was opened at column 0.
            PressKey(&viewer, WXK_LEFT);
            EXPECT_EQ(viewer.NameText(), first.fileName) << "Left stops at the first picture";
            PressKey(&viewer, WXK_RIGHT);
        });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(OpenViewer()) << "Escape closed the viewer";
    EXPECT_EQ(grid->GetGridCursorCol(), 1) << "the grid follows to the last picture viewed";
}

TEST_F(PictureViewerOnCameraRoll, SaysWhatItCannotShowInASentence)
{

    // The stored files of three pictures changed after the scan.
    struct Case {
        int col;
        std::function<void(Photo &)> change;
        const char *sentence;
        bool picture;  // an icon above the sentence
    };
    // Each case has a column of its own, so the damage done for one does not reach the picture of
    // another.
    const Case cases[] = {
        {1,
         [](Photo &p) {
             // The length of 20 is given because the text holds zero bytes, at which a plain C
             // string would end. The literal is split after \x14 because the f of ftyp is a hex
             // digit and would be taken into the escape.
             std::ofstream(p.storedPath, std::ios::binary | std::ios::trunc) << std::string("\0\0\0\x14"
                                                                                            "ftypqt  \0\0\0\0qt  ",
                                                                                            20)
                                                                             << std::string(64, '\0');
         },
         "Export to play", true},
        {2, [](Photo &p) { std::ofstream(p.storedPath, std::ios::binary | std::ios::trunc) << "\xFF\xD8\xFF broken"; },
         "This picture could not be read.", false},
        {3, [](Photo &p) { std::filesystem::remove(p.storedPath); }, "This picture could not be read.", false},
        {0, [](Photo &p) { p.missing = true; }, "Not in the backup", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence);
        // Changes the device's own Photo, not a copy, so that setting the missing flag reaches the
        // viewer too.
        auto &photo = const_cast<Photo &>(PhotoOf(device, table->ItemAt(0, c.col)));
        c.change(photo);
        // Enter carries no cell, so the cursor has to be on the picture first.
        grid->SetGridCursor(0, c.col);
        const bool shown = WhileShown([&] { PressKey(grid, WXK_RETURN, wxEVT_KEY_DOWN); },
                                      [&](PictureViewer &viewer) {
                                          EXPECT_EQ(viewer.NameText(), photo.fileName);
                                          EXPECT_EQ(viewer.MessageText(), c.sentence);
                                          EXPECT_EQ(viewer.Picture().IsOk(), c.picture);
                                          EXPECT_EQ(viewer.InfoText().Find("pixels"), wxNOT_FOUND);
                                      });
        EXPECT_TRUE(shown) << "Enter opens the viewer";
    }
}
