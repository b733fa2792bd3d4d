// Transparent static controls: slice caching and clipping, text colour, link painting.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "SkHyperLinkCtrl.h"
#include "SkStaticBitmap.h"
#include "SkStaticText.h"
#include "SkinTestSupport.h"

using namespace controltest;

namespace {

class StaticControlsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        wxImage image(200, 100);
        // Red equals the column number, which fits a byte for 0 to 199, so one pixel's red tells
        // which picture column a slice began at. All rows are alike, so colour can't reveal a
        // wrong vertical offset.
        for (int x = 0; x < 200; ++x)
            image.SetRGB(wxRect(x, 0, 1, 100), x, 40, 90);
        parentPicture = wxBitmap(image);
    }
    wxBitmap parentPicture;
};

TEST_F(StaticControlsTest, StaticTextIsWhiteUntilTheOwnerSetsAColour)
{
    // A plain new without a delete is right here: wxWidgets destroys child windows together with
    // their parent, the frame.
    auto *text = new SkStaticText;
    ASSERT_TRUE(text->Create(frame, wxID_ANY, "Restavio 2.1.35", wxPoint(10, 10)));
    EXPECT_EQ(text->GetForegroundColour(), *wxWHITE);
    EXPECT_TRUE(text->HasTransparentBackground());
    text->SetForegroundColour(*wxBLACK);
    EXPECT_EQ(text->GetForegroundColour(), *wxBLACK);
}

// The same slice rules hold for the three controls.
template <class Control>
void ExpectSliceRules(Control *control, const wxBitmap &picture)
{
    control->SetParentBackground(&picture);
    control->SetSize(20, 10, 30, 15);
    const wxBitmap first = control->GetParentSlice();
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
    // control.
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetSize(), wxSize(30, 15));
    EXPECT_EQ(first.ConvertToImage().GetRed(0, 0), 20);
    // Read after the first slice was fetched, so that cut is already in the baseline and later
    // checks count only new ones.
    const int cuts = control->SliceCache().CutCount();

    control->Refresh();
    control->GetParentSlice();
    EXPECT_EQ(control->SliceCache().CutCount(), cuts);  // same place: reused

    control->Move(50, 10);
    EXPECT_EQ(control->GetParentSlice().ConvertToImage().GetRed(0, 0), 50);
    EXPECT_EQ(control->SliceCache().CutCount(), cuts + 1);

    // The position stays at (50, 10) and only the width grows from 30 to 40, so the extra cut
    // comes from the size alone.
    control->SetSize(50, 10, 40, 15);  // resized
    EXPECT_EQ(control->GetParentSlice().GetWidth(), 40);
    EXPECT_EQ(control->SliceCache().CutCount(), cuts + 2);

    // The picture is 200 by 100, so from (180, 95) only 200 - 180 = 20 columns and 100 - 95 = 5
    // rows remain of the 40 by 15 asked for.
    control->SetSize(180, 95, 40, 15);  // past the right and bottom edges
    EXPECT_EQ(control->GetParentSlice().GetSize(), wxSize(20, 5));

    control->SetSize(250, 10, 40, 15);  // wholly outside: nothing to draw
    EXPECT_FALSE(control->GetParentSlice().IsOk());
}

TEST_F(StaticControlsTest, SlicesAreCutOnMoveOrResizeAndClippedToThePicture)
{
    auto *text = new SkStaticText;
    text->Create(frame, wxID_ANY, "text", wxPoint(0, 0));
    ExpectSliceRules(text, parentPicture);

    auto *bitmap = new SkStaticBitmap;
    bitmap->Create(frame, wxID_ANY, wxBitmap(skintest::SolidImage(8, 8, 1, 2, 3)), wxPoint(0, 0));
    ExpectSliceRules(bitmap, parentPicture);

    auto *link = new SkHyperLinkCtrl;
    link->Create(frame, wxID_ANY, "https://example.org", "https://example.org", wxPoint(0, 0));
    ExpectSliceRules(link, parentPicture);
}

TEST_F(StaticControlsTest, WithoutAParentPictureNothingIsCut)
{
    auto *text = new SkStaticText;
    text->Create(frame, wxID_ANY, "text", wxPoint(5, 5));
    EXPECT_FALSE(text->GetParentSlice().IsOk());
}

TEST_F(StaticControlsTest, LinkPaintsThePictureAroundItsText)
{
    auto *link = new SkHyperLinkCtrl;
    ASSERT_TRUE(link->Create(frame, wxID_ANY, "www.example.org", "https://www.example.org", wxPoint(30, 20),
                             wxDefaultSize, wxBORDER_NONE | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT));
    link->SetParentBackground(&parentPicture);
    // Yellow keeps ink apart from the picture: the picture's green is 40 everywhere, below the ink
    // limit of 100, even where its red passes 100.
    link->SetForegroundColour(wxColour(255, 255, 0));
    const wxSize size = link->GetSize();
    ASSERT_GT(size.x, 20);
    const wxImage shot = Paint(size, [&](wxDC &dc) { link->Render(dc); });
    // Every pixel is either the parent's picture (column colour) or text ink.
    int picture = 0, ink = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // The link sits at x = 30, so its pixel x must show picture column 30 + x. Blended
            // edge pixels of the text may match neither case, hence the minimum counts below
            // instead of an exact total.
            const wxColour c = Pixel(shot, x, y);
            if (c == wxColour(30 + x, 40, 90))
                ++picture;
            else if (c.Red() > 100 && c.Green() > 100)
                ++ink;
        }
    EXPECT_GT(picture, size.x * size.y / 2);
    EXPECT_GT(ink, 10);
}

}  // namespace
