// Theme pictures: loading from the archive, cropping, mask to alpha.
#include <gtest/gtest.h>

#include <memory>

#include <wx/dcmemory.h>

#include "FaceStretch.h"
#include "SkinPicture.h"
#include "SkinTestSupport.h"

using skintest::PngBytes;
using skintest::ReportCollector;
using skintest::SolidImage;

namespace {

// An RGBA picture: left half opaque red, right half fully transparent.
wxBitmap HalfTransparent(int w, int h)
{
    wxImage image = SolidImage(w, h, 255, 0, 0);
    // The alpha channel has to exist before the alpha of a single pixel can be set. The loops
    // below then write all of its values.
    image.SetAlpha();
    // With w = 20, w / 2 is 10, so columns 0 to 9 are opaque and 10 to 19 are clear. The crop and
    // normalize tests pick their probe pixels on either side of this border.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetAlpha(x, y, x < w / 2 ? 255 : 0);
    return wxBitmap(image);
}

TEST(SkinPictureLoad, StagedThemeEntryLoads)
{
    // The collector has to exist before the load, since a report goes to whichever reporter is
    // installed at that moment.
    ReportCollector reports;
    const wxBitmap bg = LoadSkinBitmap("image/base/bg.png");
    ASSERT_TRUE(bg.IsOk());
    EXPECT_EQ(bg.GetSize(), wxSize(900, 640));
    EXPECT_TRUE(reports.messages.empty());
}

TEST(SkinPictureLoad, MissingEntryIsReportedByItsNameAndGivesAnInvalidPicture)
{
    // Both failing loads write to this one collector, so the two messages are also checked for
    // their order. The pointer form hands back an object even on failure, which the caller owns
    // and has to test with IsOk().
    ReportCollector reports;
    std::unique_ptr<wxBitmap> picture(LoadSkinPicture("image/base/nothing.png"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsOk());
    EXPECT_FALSE(LoadSkinBitmap("image/base/bg.PNG").IsOk());  // entry names are exact
    ASSERT_EQ(reports.messages.size(), 2u);
    EXPECT_EQ(reports.messages[0], "picture can not load: image/base/nothing.png");
    EXPECT_EQ(reports.messages[1], "picture can not load: image/base/bg.PNG");
}

TEST(SkinPictureLoad, OnlyPngDecodes)
{
    wxImage red = SolidImage(8, 6, 255, 0, 0);
    wxMemoryOutputStream jpeg;
    red.SaveFile(jpeg, wxBITMAP_TYPE_JPEG);
    // CopyTo writes into memory that is already there, so the string gets its full length first.
    std::string jpegBytes(jpeg.GetSize(), '\0');
    jpeg.CopyTo(&jpegBytes[0], jpegBytes.size());
    const std::string png = PngBytes(red);
    // All four entries end in .png, so only their content can tell them apart: a whole picture,
    // plain text, JPEG data and the first half of a PNG stream.
    skintest::TempTheme theme({{"image/good.png", png},
                               {"image/text.png", "this is not a picture"},
                               {"image/photo.png", jpegBytes},
                               {"image/cut.png", png.substr(0, png.size() / 2)}});
    // Declared after the theme and so destroyed before it: the old skin folder is back in place
    // when the temporary one is deleted.
    skintest::SkinFolderScope scope(theme.Folder());
    ReportCollector reports;

    const wxBitmap good = LoadSkinBitmap("image/good.png");
    ASSERT_TRUE(good.IsOk());
    EXPECT_EQ(good.GetSize(), wxSize(8, 6));
    EXPECT_TRUE(reports.messages.empty());

    for (const char *name : {"image/text.png", "image/photo.png", "image/cut.png"}) {
        // Emptying the list for each name makes the count of one below belong to this load alone.
        reports.messages.clear();
        EXPECT_FALSE(LoadSkinBitmap(name).IsOk()) << name;
        // A fatal check, because the next line reads element 0 and the list may be empty.
        ASSERT_EQ(reports.messages.size(), 1u) << name;
        EXPECT_EQ(reports.messages[0], wxString("picture can not load: ") + name);
    }
}

TEST(SkinPictureLoad, InstallFolderWithSpacesAccentsAndHashLoads)
{
    const std::string png = PngBytes(SolidImage(3, 2, 0, 0, 255));
    // The first suffix lengthens the temporary folder's own name, while the other two begin with a
    // slash and add a subfolder below it. The characters # and % have a meaning of their own in
    // URL-style locations, so a path with them must still be taken literally.
    for (const char *suffix : {" Program Files", "/Jos\xc3\xa9 \xe7\xa8\x8b\xe5\xba\x8f", "/C# 100%"}) {
        skintest::TempTheme theme({{"image/a.png", png}}, wxString::FromUTF8(suffix));
        skintest::SkinFolderScope scope(theme.Folder());
        ReportCollector reports;
        EXPECT_EQ(LoadSkinBitmap("image/a.png").GetSize(), wxSize(3, 2)) << suffix;
        EXPECT_TRUE(reports.messages.empty()) << suffix;
    }
}

TEST(SkinPictureLoad, MissingArchiveIsReported)
{
    // Nothing creates this folder, so here the archive itself is absent. The report is still
    // expected to name the entry, in the same words as for an entry missing from an existing
    // archive.
    skintest::SkinFolderScope scope(wxFileName::GetTempDir() + "/no-such-install");
    ReportCollector reports;
    EXPECT_FALSE(LoadSkinBitmap("image/base/bg.png").IsOk());
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0], "picture can not load: image/base/bg.png");
}

TEST(SkinPictureLoad, TwoLoadsGiveIndependentPictures)
{
    std::unique_ptr<wxBitmap> a(LoadSkinPicture("image/base/big-normal.png"));
    std::unique_ptr<wxBitmap> b(LoadSkinPicture("image/base/big-normal.png"));
    ASSERT_TRUE(a->IsOk());
    ASSERT_TRUE(b->IsOk());
    EXPECT_NE(a.get(), b.get());
    // The pixels of b are copied out before a is painted over. If both bitmaps shared their
    // pixels, the green rectangle would show up in the second copy.
    const wxImage before = b->ConvertToImage();
    {
        // The inner block ends the drawing context, which releases a and completes the drawing
        // before b is read again.
        wxMemoryDC dc(*a);
        dc.SetBrush(*wxGREEN_BRUSH);
        dc.SetPen(*wxGREEN_PEN);
        dc.DrawRectangle(0, 0, a->GetWidth(), a->GetHeight());
    }
    const wxImage after = b->ConvertToImage();
    // wxImage keeps three bytes of colour per pixel and holds alpha in a separate block, so this
    // comparison covers the colours only.
    EXPECT_EQ(0, memcmp(before.GetData(), after.GetData(), size_t(before.GetWidth()) * before.GetHeight() * 3));
}

TEST(SkinCrop, EdgesEqualToTheSourceAreSilentOnePixelMoreIsReportedOnce)
{
    // The limit is x + w <= 40 and y + h <= 30. 10 + 30 = 40 passes and 10 + 31 = 41 is reported;
    // x = 41 is reported even with no width. A negative origin alone is not: -5 + 10 = 5 lies
    // below both limits.
    const wxBitmap source(wxImage(SolidImage(40, 30, 10, 20, 30)));
    struct Case {
        int x, y, w, h;
        bool reported;
    } cases[] = {
        {0, 0, 40, 30, false}, {10, 5, 30, 25, false}, {10, 5, 31, 25, true},
        {10, 5, 30, 26, true}, {41, 0, 0, 1, true},    {-5, -5, 10, 10, false},
    };
    for (const Case &c : cases) {
        ReportCollector reports;
        std::unique_ptr<wxBitmap> crop(CropPicture(source, c.x, c.y, c.w, c.h));
        EXPECT_EQ(reports.messages.size(), c.reported ? 1u : 0u) << c.x << "," << c.y << "," << c.w << "," << c.h;
        // A crop with no width or height has no valid picture to measure. The others have the size
        // asked for, even where they reach beyond the source.
        if (c.w > 0 && c.h > 0) {
            ASSERT_TRUE(crop->IsOk());
            EXPECT_EQ(crop->GetSize(), wxSize(c.w, c.h));
        }
    }
}

TEST(SkinCrop, ReportNamesTheAskedRectangleAndTheRealSize)
{
    const wxBitmap source(wxImage(SolidImage(40, 30, 0, 0, 0)));
    // Both directions are one pixel too large here, 10 + 31 = 41 and 5 + 26 = 31, yet a single
    // report covers them.
    ReportCollector reports;
    std::unique_ptr<wxBitmap> crop(CropPicture(source, 10, 5, 31, 26));
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0],
              " face config is wrong. x=10,y=5,width=31,height=26; \nMax width is 40,Max height is 30."
              "\n(x+width) must <= Max width AND (y+height) must <= Max height");
    // The strip starts at x 20 and is 21 wide, so it ends at 41, past the 40 columns of the
    // source. It keeps the asked size and adds the second report.
    EXPECT_EQ(CropStrip(source, 20, 21, 30).GetSize(), wxSize(21, 30));
    EXPECT_EQ(reports.messages.size(), 2u);
}

TEST(SkinCrop, TransparencySurvivesAndPartsOutsideAreTransparent)
{
    const wxBitmap source = HalfTransparent(20, 10);
    ReportCollector reports;
    std::unique_ptr<wxBitmap> inside(CropPicture(source, 5, 0, 10, 10));
    wxImage in = inside->ConvertToImage();
    ASSERT_TRUE(in.HasAlpha());
    EXPECT_EQ(in.GetAlpha(0, 5), 255);  // source x 5
    EXPECT_EQ(in.GetRed(0, 5), 255);
    EXPECT_EQ(in.GetAlpha(9, 5), 0);  // source x 14

    // Crop rows 0 to 4 come from source rows 5 to 9, and rows 5 to 9 have no source. Since 5 + 10
    // = 15 exceeds the height of 10, this crop accounts for the one report; the crop above fits.
    std::unique_ptr<wxBitmap> past(CropPicture(source, 0, 5, 12, 10));
    wxImage out = past->ConvertToImage();
    ASSERT_TRUE(out.HasAlpha());
    EXPECT_EQ(out.GetAlpha(2, 2), 255);  // inside and opaque
    EXPECT_EQ(out.GetAlpha(2, 7), 0);    // below the source
    EXPECT_EQ(reports.messages.size(), 1u);
}

TEST(SkinCrop, EmptyOrInvalidInputGivesAnInvalidPicture)
{
    ReportCollector reports;
    std::unique_ptr<wxBitmap> none(CropPicture(wxBitmap(), 0, 0, 5, 5));
    ASSERT_TRUE(none->IsOk());  // a transparent 5 x 5: nothing to copy
    EXPECT_EQ(none->ConvertToImage().GetAlpha(2, 2), 0);
    // No width means no bitmap can be made, even from a valid source. The result is still an
    // object to delete, not a null pointer.
    std::unique_ptr<wxBitmap> zero(CropPicture(wxBitmap(wxImage(SolidImage(4, 4, 0, 0, 0))), 0, 0, 0, 4));
    EXPECT_FALSE(zero->IsOk());
}

TEST(SkinMask, ExactlyTheMaskColourBecomesTransparent)
{
    wxImage image = SolidImage(4, 2, 10, 10, 10);
    image.SetRGB(1, 0, 255, 0, 255);
    image.SetRGB(2, 0, 254, 0, 255);  // one step off: stays opaque
    image.SetRGB(3, 1, 255, 0, 255);
    // Setting the mask colour also switches the mask on, so the image enters MaskToAlpha with a
    // mask and without alpha.
    image.SetMaskColour(255, 0, 255);
    MaskToAlpha(image);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_FALSE(image.HasMask());
    // Indexed as [y][x], rows first: the zeros stand at (1, 0) and (3, 1), the two pixels that
    // hold the exact mask colour.
    const unsigned char expected[2][4] = {{255, 0, 255, 255}, {255, 255, 255, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.GetAlpha(x, y), expected[y][x]) << x << "," << y;
}

TEST(SkinMask, NormalizeTurnsAMaskIntoAlphaAndLeavesOthersAlone)
{
    wxImage masked = SolidImage(3, 1, 0, 128, 0);
    masked.SetRGB(0, 0, 255, 0, 255);
    masked.SetMaskColour(255, 0, 255);
    // The image passes through wxBitmap on the way in and out, so this also covers the mask
    // surviving that conversion.
    const wxImage fromMask = NormalizePicture(wxBitmap(masked)).ConvertToImage();
    ASSERT_TRUE(fromMask.HasAlpha());
    EXPECT_EQ(fromMask.GetAlpha(0, 0), 0);
    EXPECT_EQ(fromMask.GetAlpha(1, 0), 255);
    EXPECT_EQ(fromMask.GetGreen(1, 0), 128);

    const wxBitmap alpha = HalfTransparent(6, 2);
    const wxImage keptAlpha = NormalizePicture(alpha).ConvertToImage();
    ASSERT_TRUE(keptAlpha.HasAlpha());
    EXPECT_EQ(keptAlpha.GetAlpha(1, 1), 255);
    EXPECT_EQ(keptAlpha.GetAlpha(4, 1), 0);

    // With neither mask nor alpha there is nothing to convert, and no alpha channel may be added.
    const wxImage plain = NormalizePicture(wxBitmap(wxImage(SolidImage(2, 2, 1, 2, 3)))).ConvertToImage();
    EXPECT_FALSE(plain.HasAlpha());
    EXPECT_EQ(plain.GetBlue(1, 1), 3);
}

}  // namespace

namespace {

// A picture whose every pixel tells where it is: red x, green y.
wxImage Numbered(int w, int h, bool alpha)
{
    wxImage image(w, h);
    if (alpha)
        image.SetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A colour channel holds 0 to 255, so coordinates are told apart only in pictures up
            // to 256 pixels wide and high.
            image.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7);
            if (alpha)
                image.SetAlpha(x, y, static_cast<unsigned char>(x * 10));
        }
    return image;
}

}  // namespace

TEST(StretchByMiddle, KeepsEndsAndCornersAndRepeatsTheMiddleLines)
{
    // Pictures with and without an alpha channel have to stretch alike, so both are checked
    // against the same tables.
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        const wxImage grown = StretchByMiddle(wxBitmap(Numbered(10, 8, alpha)), wxSize(15, 11)).ConvertToImage();
        ASSERT_EQ(grown.GetSize(), wxSize(15, 11));
        // Target column -> source column: 0..4 as drawn, 5..9 repeat 5, then 5..9 again.
        const int columns[] = {0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 6, 7, 8, 9};
        // The height grows from 8 to 11, so middle row 4 appears three extra times, four in all.
        // From target row 8 on, the source row is y - 3.
        const int rows[] = {0, 1, 2, 3, 4, 4, 4, 4, 5, 6, 7};
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 15; ++x) {
                ASSERT_EQ(grown.GetRed(x, y), columns[x]) << x << "," << y;
                ASSERT_EQ(grown.GetGreen(x, y), rows[y]) << x << "," << y;
                if (alpha) {
                    ASSERT_EQ(grown.GetAlpha(x, y), columns[x] * 10) << x << "," << y;
                }
            }
    }
    // Never smaller than drawn.
    const wxBitmap same = StretchByMiddle(wxBitmap(Numbered(10, 8, false)), wxSize(4, 4));
    EXPECT_EQ(same.GetSize(), wxSize(10, 8));
}

TEST(FaceStretch, PlacesRightOfTheMiddleMoveAndPlacesAcrossItGrow)
{
    // The middle is (450, 320) and the growth 500 by 360. A place 650 wide from x 236 ends at 886,
    // beyond 450, so it becomes 1150 wide. One that starts at x 780 keeps its width and moves to
    // 1280.
    const FaceStretch stretch(wxPoint(450, 320), wxSize(500, 360));
    const struct {
        wxRect drawn, placed;
    } cases[] = {
        {{14, 130, 202, 100}, {14, 130, 202, 100}},     // left and above: as drawn
        {{236, 130, 650, 402}, {236, 130, 1150, 762}},  // across both middles: grows both ways
        {{780, 582, 100, 30}, {1280, 942, 100, 30}},    // right and below: moves
        {{760, 40, 40, 40}, {1260, 40, 40, 40}},        // right, above: moves sideways only
        {{450, 320, 10, 10}, {950, 680, 10, 10}},       // starting on the middle counts as after it
    };
    for (const auto &c : cases)
        EXPECT_EQ(stretch.Place(c.drawn), c.placed) << c.drawn.x << "," << c.drawn.y;
    // A child window's own coordinates: the middle moves by its origin.
    EXPECT_EQ(stretch.Within(wxPoint(0, 112)).Place(wxRect(780, 470, 100, 30)), wxRect(1280, 830, 100, 30));
}
