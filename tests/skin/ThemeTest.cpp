// The installed theme: every picture the program names is in the archive,
// every face path the windows read is in face.xml, and every crop and
// placement the windows make lies inside its picture or parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

#include <wx/dcmemory.h>

#include <wx/font.h>
#include <wx/settings.h>

#include "FaceDescription.h"
#include "SkinPicture.h"
#include "SkinTestSupport.h"

namespace {

// A picture that the program starts to load has to be added here by hand, since the loading test
// covers just the names in this list.
const char *const kPictures[] = {
    "image/base/bg.png",
    "image/base/bg2.png",
    "image/base/big-normal.png",
    "image/base/big-current.png",
    "image/base/big-pressed.png",
    "image/base/plain-normal.png",
    "image/base/plain-current.png",
    "image/base/plain-pressed.png",
    "image/base/lock.png",
    "image/base/delete.png",
    "image/content/unload_picture.png",
    "image/content/call-history.png",
    "image/content/contacts.png",
    "image/content/messages.png",
    "image/content/message_attachment.png",
    "image/content/notes.png",
    "image/content/safari.png",
    "image/content/calendar.png",
    "image/content/reminders.png",
    "image/content/voice-memos.png",
    "image/content/camera-roll.png",
    "image/content/photos.png",
    "image/content/message/incoming_top.png",
    "image/content/message/incoming_center.png",
    "image/content/message/incoming_bottom.png",
    "image/content/message/outgoing_top.png",
    "image/content/message/outgoing_center.png",
    "image/content/message/outgoing_bottom.png",
    "image/titlebar/close_normal.png",
    "image/titlebar/close_hover.png",
    "image/titlebar/close_pressed.png",
    "image/titlebar/minimize_normal.png",
    "image/titlebar/minimize_hover.png",
    "image/titlebar/minimize_pressed.png",
    "image/titlebar/setting-normal.png",
    "image/titlebar/setting-current.png",
    "image/titlebar/setting-pressed.png",
    "image/toolbar/home-normal.png",
    "image/toolbar/home-current.png",
    "image/toolbar/home-pressed.png",
    "image/toolbar/help-normal.png",
    "image/toolbar/help-current.png",
    "image/toolbar/help-pressed.png",
    "image/dialog/dialog_bg.png",
    "application/application.png",
};

// Checked in both directions against the loaded description: each path here must be in it, and it
// may hold no path that is absent here. A path is therefore added to or removed from face.xml and
// this list together.
const char *const kFacePaths[] = {
    "/face/titlewindow",
    "/face/toolwindow",
    "/face/listwindow",
    "/face/kindwindow",
    "/face/toolwindow/home-button",
    "/face/toolwindow/home-button/font",
    "/face/toolwindow/home-button/colour",
    "/face/toolwindow/textcolour",
    "/face/toolwindow/titlefont",
    "/face/listwindow/grid",
    "/face/listwindow/grid-label",
    "/face/listwindow/scan-button",
    "/face/listwindow/description1",
    "/face/listwindow/description2",
    "/face/listwindow/description1/font",
    "/face/listwindow/description2/font",
    "/face/listwindow/text-colour",
    "/face/listwindow/secondary-colour",
    "/face/listwindow/border-colour",
    "/face/kindwindow/grid",
    "/face/kindwindow/search",
    "/face/kindwindow/grid-label",
    "/face/kindwindow/gauge",
    "/face/kindwindow/treectrl",
    "/face/kindwindow/treectrl/colour",
    "/face/kindwindow/recover-button",
    "/face/kindwindow/back-button",
    "/face/kindwindow/treectrl/notice",
    "/face/kindwindow/grid/chat-list",
    "/face/kindwindow/grid/details",
    "/face/kindwindow/grid/line-colour",
    "/face/kindwindow/grid/selection-colour",
    "/face/kindwindow/gauge/status-line",
    "/face/kindwindow/text-colour",
    "/face/kindwindow/faint-colour",
    "/face/kindwindow/secondary-colour",
    "/face/kindwindow/warning-colour",
    "/face/passworddialog/text-colour",
    "/face/passworddialog/status-colour",
    "/face/passworddialog/problem-colour",
    "/face/base-button/big-button-crop",
    "/face/base-button/big-button-crop/colour",
    "/face/base-button/big-button-crop/offsety",
    "/face/base-button/big-button-crop/font",
    "/face/base-button/plain-button-crop",
    "/face/base-button/plain-button-crop/colour",
    "/face/base-button/plain-button-crop/offsety",
    "/face/base-button/plain-button-crop/font",
};

wxRect Rect(const char *path)
{
    // The path must be present in the loaded description, because the pointer is used directly.
    // Paths passed here should also stand in kFacePaths, whose own test names a missing one.
    const FaceRect *r = FindFaceRect(path);
    return wxRect(r->x, r->y, r->width, r->height);
}

bool Inside(const wxRect &inner, const wxSize &outer)
{
    // GetRight() and GetBottom() give the last pixel inside a wxRect, hence the strict comparison:
    // a width of 900 at x 0 ends at 899 and fits a 900 wide parent. Touching the edge counts as
    // inside, and an empty rectangle does not.
    return inner.x >= 0 && inner.y >= 0 && inner.width > 0 && inner.height > 0 && inner.GetRight() < outer.x &&
        inner.GetBottom() < outer.y;
}

// The face description is a global store, loaded once for the whole suite and shared by its tests.
// They only read it, so they can run in any order.
class InstalledTheme : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Entries left by an earlier suite would otherwise mix with the installed ones and upset
        // the search for unknown paths.
        ClearFaceDescription();
        ::testing::internal::CaptureStderr();
        // Standard error is captured around the load, so a complaint printed there fails the
        // suite's setup even when the call returns 0.
        ASSERT_EQ(LoadFaceDescription(GetSkinFolder() + "/Themes/face.xml"), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // well-formed
    }
    // Leaves the store empty, so that suites running later do not see the installed theme.
    static void TearDownTestSuite() { ClearFaceDescription(); }

    // Loads the picture anew on each call and keeps only its size. A picture that can not load is
    // also reported, which is why some tests hold a collector.
    static wxSize SizeOf(const char *name) { return LoadSkinBitmap(name).GetSize(); }
};

TEST_F(InstalledTheme, EveryPictureNameLoads)
{
    // Catches what the loads report, so a failure shows up in the list instead of in a message
    // box, and a picture that loads with a complaint fails too.
    skintest::ReportCollector reports;
    for (const char *name : kPictures)
        EXPECT_TRUE(LoadSkinBitmap(name).IsOk()) << name;
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(InstalledTheme, EveryFacePathIsPresent)
{
    for (const char *path : kFacePaths)
        EXPECT_TRUE(HasFaceRect(path)) << path;
}

TEST_F(InstalledTheme, FaceHoldsNoPathThatNothingReads)
{
    // A misspelt element would otherwise sit unnoticed beside a missing one.
    std::set<wxString> known(std::begin(kFacePaths), std::end(kFacePaths));
    // The reverse of the test above: it walks the store itself, not the list, and so finds entries
    // that no lookup by a known path would reach.
    for (const auto &entry : GetFaceStore())
        EXPECT_TRUE(known.count(entry.first)) << entry.first;
}

TEST_F(InstalledTheme, WindowsLieInsideTheirBackgrounds)
{
    skintest::ReportCollector reports;
    const wxSize bg = SizeOf("image/base/bg.png");
    // Both backgrounds have one size, so the checks against bg below hold for bg2 as well.
    EXPECT_EQ(bg, SizeOf("image/base/bg2.png"));
    const FaceRect *title = FindFaceRect("/face/titlewindow");
    // The title bar's slice is as wide as the background minus its x.
    EXPECT_TRUE(Inside(wxRect(title->x, title->y, bg.x - title->x, title->height), bg));
    EXPECT_TRUE(Inside(Rect("/face/toolwindow"), bg));
    EXPECT_TRUE(Inside(Rect("/face/listwindow"), bg));
    EXPECT_TRUE(Inside(Rect("/face/kindwindow"), bg));
    // Makes a real crop from the second background only for its side effect: a rectangle that
    // reaches past the picture would leave a report in the collector.
    const std::unique_ptr<wxBitmap> slice(CropPicture(LoadSkinBitmap("image/base/bg2.png"), Rect("/face/kindwindow").x,
                                                      Rect("/face/kindwindow").y, Rect("/face/kindwindow").width,
                                                      Rect("/face/kindwindow").height));
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(InstalledTheme, CaptionButtonsFitTheTitleBarAndTheAboutDialog)
{
    const wxSize bg = SizeOf("image/base/bg.png");
    const FaceRect *title = FindFaceRect("/face/titlewindow");
    // The bar starts at the title's x and runs to the background's right edge. Its width is
    // derived from the picture, not read from the face entry.
    const wxSize bar(bg.x - title->x, title->height);
    // The normal state sets the size for each button. Hover and pressed must match it, because the
    // positions below are computed from this one picture.
    const wxSize close = SizeOf("image/titlebar/close_normal.png");
    const wxSize minimize = SizeOf("image/titlebar/minimize_normal.png");
    const wxSize setting = SizeOf("image/titlebar/setting-normal.png");
    // Both prefixes share the same three state suffixes, and the first letter picks which
    // reference size applies. The settings pictures are named differently and get a loop of their
    // own.
    for (const char *prefix : {"close", "minimize"})
        for (const char *state : {"_normal", "_hover", "_pressed"})
            EXPECT_EQ(SizeOf(wxString::Format("image/titlebar/%s%s.png", prefix, state)),
                      prefix[0] == 'c' ? close : minimize);
    for (const char *state : {"-normal", "-current", "-pressed"})
        EXPECT_EQ(SizeOf(wxString::Format("image/titlebar/setting%s.png", state)), setting);

    // Title bar: close at the right edge, minimize and settings 1 pixel apart.
    const int closeX = bg.x - close.x;
    // Positions are worked out from right to left. With a 900 wide background and buttons 30 wide,
    // close would start at 870, minimize at 839 and settings at 808.
    const int minimizeX = closeX - 1 - minimize.x;
    const int settingX = minimizeX - 1 - setting.x;
    // The close button ends exactly at the background's right edge, while the bar is narrower than
    // the background by the title's x. This check therefore holds only when the title bar starts
    // at the left edge.
    EXPECT_TRUE(Inside(wxRect(closeX, 0, close.x, close.y), bar));
    EXPECT_TRUE(Inside(wxRect(minimizeX, 0, minimize.x, minimize.y), bar));
    EXPECT_TRUE(Inside(wxRect(settingX, 0, setting.x, setting.y), bar));

    // Dialogs: close 4 from the right at y 2; the button strip from y 236
    // holds a big button with room around it.
    const wxSize dialog = SizeOf("image/dialog/dialog_bg.png");
    // The button's right end lies 4 pixels short of the dialog's edge, so its width and the margin
    // are both taken off.
    const int dCloseX = dialog.x - close.x - 4;
    EXPECT_TRUE(Inside(wxRect(dCloseX, 2, close.x, close.y), dialog));
    // What remains of the dialog below y 236 must exceed the height of the big button by at least
    // 16 pixels.
    EXPECT_GE(dialog.y - 236, SizeOf("image/base/big-normal.png").y + 16);
}

TEST_F(InstalledTheme, ToolbarButtonsAndTitlesFitTheBand)
{
    const wxRect tool = Rect("/face/toolwindow");
    // Two fields of this entry enter the height sum below: y is the top of the picture, and height
    // serves as the gap between picture and label, not as the height of the button.
    const FaceRect *home = FindFaceRect("/face/toolwindow/home-button");
    const wxSize picture = SizeOf("image/toolbar/home-normal.png");
    for (const char *name : {"home", "help"})
        for (const char *state : {"-normal", "-current", "-pressed"})
            EXPECT_EQ(SizeOf(wxString::Format("image/toolbar/%s%s.png", name, state)), picture);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The font entry keeps its point size in the height field.
    font.SetPointSize(FindFaceRect("/face/toolwindow/home-button/font")->height);
    // A memory context needs a bitmap selected before it can measure text. One pixel is enough,
    // since nothing is drawn.
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(font);
    // Measured with the system's font, so the result depends on the machine that runs the test,
    // not on the theme alone.
    const int labelHeight = dc.GetTextExtent("Home").y;
    // Picture, gap, label and 4 pixels below it.
    EXPECT_LE(home->y + picture.y + home->height + labelHeight + 4, tool.height);
    // Two buttons side by side still end 2 pixels inside the band.
    EXPECT_LE(2 * std::max(picture.x, dc.GetTextExtent("Hilfe").x) + 2, tool.width - 100);
    // The program picture (48 x 48) is centred vertically.
    EXPECT_GE(tool.height, 48);
}

TEST_F(InstalledTheme, LargeButtonSlicesAndPlacements)
{
    // The big button's normal picture is the reference for the other five button pictures and for
    // the vertical fits at the end of this test.
    const wxSize big = SizeOf("image/base/big-normal.png");
    EXPECT_EQ(SizeOf("image/base/big-current.png"), big);
    EXPECT_EQ(SizeOf("image/base/big-pressed.png"), big);
    // The plain button stands beside the big one: the same size and slices.
    for (const char *state : {"normal", "current", "pressed"})
        EXPECT_EQ(SizeOf(wxString::Format("image/base/plain-%s.png", state)), big) << state;
    // With equal picture sizes and equal x and width of the crops, the slice checks made on the
    // big button hold for the plain one too.
    EXPECT_EQ(FindFaceRect("/face/base-button/plain-button-crop")->x,
              FindFaceRect("/face/base-button/big-button-crop")->x);
    EXPECT_EQ(FindFaceRect("/face/base-button/plain-button-crop")->width,
              FindFaceRect("/face/base-button/big-button-crop")->width);
    // The crop cuts the picture into three parts: a left end of x pixels, a middle of width
    // pixels, and the rest as the right end. None of the three may be empty.
    const FaceRect *crop = FindFaceRect("/face/base-button/big-button-crop");
    EXPECT_GT(crop->x, 0);
    EXPECT_GT(crop->width, 0);
    EXPECT_LT(crop->x + crop->width, big.x);  // a right end remains
    // The offset is read from the y field, and at least 12 pixels of the picture must remain below
    // it.
    EXPECT_LE(FindFaceRect("/face/base-button/big-button-crop/offsety")->y, big.y - 12);

    const wxRect list = Rect("/face/listwindow");
    const wxRect scan = Rect("/face/listwindow/scan-button");
    // Only the y of the entry is used. The height comes from the picture, so a taller picture can
    // break this without any change to the face description.
    EXPECT_LE(scan.y + big.y, list.height);
    const wxRect kind = Rect("/face/kindwindow");
    for (const char *path : {"/face/kindwindow/back-button", "/face/kindwindow/recover-button"})
        EXPECT_LE(Rect(path).y + big.y, kind.height) << path;
}

TEST_F(InstalledTheme, ScreenChildrenFitTheirScreens)
{
    const wxRect list = Rect("/face/listwindow");
    const wxRect listGrid = Rect("/face/listwindow/grid");
    // Children are placed in their window's own coordinates, so only the window's size matters
    // here and its origin is left out.
    EXPECT_TRUE(Inside(listGrid, list.GetSize()));
    // The three widths add up to 598, the least the grid may have.
    EXPECT_GE(listGrid.width, 290 + 170 + 138);
    // The scan button is right-aligned 10 pixels from the screen's edge:
    // the theme lines that edge up with the grid's right edge.
    EXPECT_EQ(listGrid.GetRight() + 1, list.width - 10);
    for (const char *path : {"/face/listwindow/description1", "/face/listwindow/description2"})
        EXPECT_LT(Rect(path).y, listGrid.y) << path;

    const wxSize kind = Rect("/face/kindwindow").GetSize();
    const wxRect grid = Rect("/face/kindwindow/grid");
    const wxRect tree = Rect("/face/kindwindow/treectrl");
    const wxRect gauge = Rect("/face/kindwindow/gauge");
    EXPECT_TRUE(Inside(grid, kind));
    EXPECT_TRUE(Inside(tree, kind));
    EXPECT_TRUE(Inside(gauge, kind));
    // Both may lie inside the window and still overlap, which the checks above would not notice.
    EXPECT_FALSE(tree.Intersects(grid));
    // The filter bar lies above the grids, as wide.
    const wxRect search = Rect("/face/kindwindow/search");
    // GetBottom() is the bar's last row, so the grid may start directly on the row after it.
    EXPECT_LT(search.GetBottom(), grid.y);
    EXPECT_EQ(search.x, grid.x);
    EXPECT_EQ(search.width, grid.width);
    // Photo grid: 5 columns of 112 and 32 for the row labels, plus a scroll bar.
    EXPECT_GE(grid.width, 5 * 112 + 32 + 16);
    // Notes and Voice Memos size their last columns from the grid width.
    EXPECT_GT(grid.width - 344, 200);
    // The stricter of the two: the grid has to be more than 580 wide, where the line before asks
    // for more than 544.
    EXPECT_GT(grid.width - 380, 200);
    // "Check All" sits under the grid; the bottom row under that.
    EXPECT_LE(grid.GetBottom() + 2 + 26, Rect("/face/kindwindow/back-button").y);
}

TEST_F(InstalledTheme, ConversationBubblesFitBesideTheChatList)
{
    const wxRect grid = Rect("/face/kindwindow/grid");
    // The chat list takes 280 and the scroll bar 16, so the bubbles have 296 pixels less than the
    // grid.
    const int viewWidth = grid.width - 280 - 16;  // minus a vertical scroll bar
    // A negative width means that no picture has been measured yet. The first one sets it, and the
    // rest must match, so that top, center and bottom line up.
    int width = -1;
    for (const char *dir : {"incoming", "outgoing"})
        for (const char *part : {"_top", "_center", "_bottom"}) {
            const wxSize s = SizeOf(wxString::Format("image/content/message/%s%s.png", dir, part));
            if (width < 0)
                width = s.x;
            EXPECT_EQ(s.x, width) << dir << part;
            // Heights may differ between the parts, but none may be empty.
            EXPECT_GT(s.y, 0);
        }
    // Together with the text check below, this bounds the grid as well: a bubble is at least 22 +
    // 180 = 202 wide and starts at 120, which makes 322, and with the 296 above the grid needs at
    // least 618.
    EXPECT_LE(120 + width, viewWidth);
    // The text column (measured at 180) fits inside both bubble bodies.
    EXPECT_LE(22 + 180, width);
}

TEST_F(InstalledTheme, CategoryIconsAndCellPictures)
{
    for (const char *name : {"call-history", "contacts", "messages", "message_attachment", "notes", "safari",
                             "calendar", "reminders", "voice-memos", "camera-roll", "photos"})
        EXPECT_EQ(SizeOf(wxString::Format("image/content/%s.png", name)), wxSize(16, 16)) << name;
    // The list cell centres both pictures by the delete picture's height.
    EXPECT_EQ(SizeOf("image/base/lock.png"), SizeOf("image/base/delete.png"));
    // Tested on one picture only, since the line before has shown that the other has the same
    // size.
    EXPECT_LE(SizeOf("image/base/lock.png").y, 36);
    // Thumbnails sit at (6, 6) in a 112 x 140 cell above the check box at y 120.
    const wxSize placeholder = SizeOf("image/content/unload_picture.png");
    // With the margin of 6, the placeholder may be at most 106 wide and 114 high. At that height
    // it ends exactly where the check box begins.
    EXPECT_LE(6 + placeholder.x, 112);
    EXPECT_LE(6 + placeholder.y, 120);
}

}  // namespace
