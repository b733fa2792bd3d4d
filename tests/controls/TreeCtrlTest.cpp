// Category tree: the caller's icons in its order, other sizes scaled to the list's.
#include <gtest/gtest.h>

#include <wx/imaglist.h>

#include "ControlTestSupport.h"
#include "SkTreeCtrl.h"
#include "SkinTestSupport.h"
#include "WarningBadge.h"

using namespace controltest;

namespace {

using TreeCtrlTest = FrameTest;

// Eleven icons of the theme, as the recovery screen gives them.
const std::vector<std::string> kIcons = {
    "image/content/call-history.png",       "image/content/contacts.png",  "image/content/messages.png",
    "image/content/message_attachment.png", "image/content/notes.png",     "image/content/safari.png",
    "image/content/calendar.png",           "image/content/reminders.png", "image/content/voice-memos.png",
    "image/content/camera-roll.png",        "image/content/photos.png",
};

TEST_F(TreeCtrlTest, ThemeIconsFillTheElevenSlots)
{
    auto *tree = new SkTreeCtrl;
    ASSERT_TRUE(tree->Create(wxPoint(0, 0), frame, wxSize(188, 300), kIcons));
    EXPECT_EQ(tree->GetId(), 2);
    EXPECT_TRUE(tree->HasFlag(wxTR_HIDE_ROOT));
    wxImageList *list = tree->GetImageList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageCount(), 33);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(list->GetBitmap(i).GetSize(), wxSize(16, 16)) << i;
    // Index = the icon's place: the photos icon (10) is the theme's photos picture.
    const wxImage photos = LoadSkinBitmap("image/content/photos.png").ConvertToImage();
    const wxImage inList = list->GetBitmap(10).ConvertToImage();
    EXPECT_EQ(Pixel(inList, 8, 11), Pixel(photos, 8, 11));
}

// The same eleven icons faded while a category is being read, and with the
// amber badge in the corner when part of it could not be read.
TEST_F(TreeCtrlTest, EachCategoryHasAReadingAndAProblemLook)
{
    std::map<std::string, std::string> entries;
    for (int i = 0; i < 11; ++i)
        entries[kIcons[size_t(i)]] = skintest::PngBytes(skintest::SolidImage(16, 16, 20, 90, 200));
    skintest::TempTheme theme(entries);
    skintest::SkinFolderScope scope(theme.Folder());
    auto *tree = new SkTreeCtrl;
    ASSERT_TRUE(tree->Create(wxPoint(0, 0), frame, wxSize(188, 300), kIcons));
    wxImageList *list = tree->GetImageList();
    for (int kind = 0; kind < 11; ++kind) {
        SCOPED_TRACE(kind);
        const wxImage plain = list->GetBitmap(tree->ImageIndex(kind, SkTreeCtrl::LookPlain)).ConvertToImage();
        const wxImage reading = list->GetBitmap(tree->ImageIndex(kind, SkTreeCtrl::LookReading)).ConvertToImage();
        const wxImage problem = list->GetBitmap(tree->ImageIndex(kind, SkTreeCtrl::LookProblem)).ConvertToImage();
        EXPECT_EQ(Pixel(plain, 8, 8), wxColour(20, 90, 200));
        // Faded: grey, and see-through.
        const wxColour grey = Pixel(reading, 8, 8);
        EXPECT_EQ(grey.Red(), grey.Green());
        EXPECT_EQ(grey.Green(), grey.Blue());
        ASSERT_TRUE(reading.HasAlpha());
        EXPECT_LT(reading.GetAlpha(8, 8), 128);
        // The badge covers the lower right corner and leaves the rest.
        EXPECT_TRUE(Near(Pixel(problem, 13, 11), WarningColour(), 40)) << Pixel(problem, 13, 11).GetAsString();
        EXPECT_EQ(Pixel(problem, 2, 2), wxColour(20, 90, 200));
    }
}

TEST_F(TreeCtrlTest, LargerIconsAreScaledAndMissingOnesKeepTheirSlot)
{
    std::map<std::string, std::string> entries;
    for (int i = 0; i < 11; ++i) {
        const wxImage icon = i == 0 ? skintest::SolidImage(32, 32, 200, 10, 10)
                                    : skintest::SolidImage(16, 16, 10, 10, 10 * i);
        if (i != 4)  // notes missing
            entries[kIcons[size_t(i)]] = skintest::PngBytes(icon);
    }
    skintest::TempTheme theme(entries);
    skintest::SkinFolderScope scope(theme.Folder());
    skintest::ReportCollector reports;

    auto *tree = new SkTreeCtrl;
    ASSERT_TRUE(tree->Create(wxPoint(0, 0), frame, wxSize(188, 300), kIcons));
    wxImageList *list = tree->GetImageList();
    ASSERT_EQ(list->GetImageCount(), 33);
    EXPECT_EQ(list->GetBitmap(0).GetSize(), wxSize(16, 16));
    EXPECT_TRUE(Near(Pixel(list->GetBitmap(0).ConvertToImage(), 8, 8), wxColour(200, 10, 10), 2));
    EXPECT_EQ(Pixel(list->GetBitmap(5).ConvertToImage(), 8, 8), wxColour(10, 10, 50));  // still index 5
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0], "picture can not load: image/content/notes.png");

    tree->CreateImageList(24);
    EXPECT_EQ(tree->GetImageList()->GetBitmap(3).GetSize(), wxSize(24, 24));
    tree->CreateImageList(0);  // keeps 24
    EXPECT_EQ(tree->GetImageList()->GetBitmap(3).GetSize(), wxSize(24, 24));
}

}  // namespace
