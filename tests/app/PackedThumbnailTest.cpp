// Thumbnails kept compressed: small, and the same picture when unpacked;
// transparency and the video icon survive exactly; what cannot be a picture
// unpacks to nothing.
#include "PackedThumbnail.h"
#include "TestSupport.h"
#include "Thumbnail.h"

#include "Images.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>

namespace {

// The largest difference of one colour channel, averaged over the picture.
double MeanDifference(const wxImage &a, const wxImage &b)
{
    // Three colour bytes a pixel; wxImage keeps alpha apart, so it is not measured. The count
    // comes from the first picture alone, so both must have the same size, and it must not be zero
    // because it is the divisor below.
    const size_t n = size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3;
    long long sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(int(a.GetData()[i]) - int(b.GetData()[i]));
    // The mean absolute difference on the 0 to 255 scale: two pixels make six bytes, and if those
    // differ by 12 in total the result is 2.0.
    return double(sum) / double(n);
}

bool SamePixels(const wxImage &a, const wxImage &b)
{
    const size_t n = size_t(a.GetWidth()) * size_t(a.GetHeight());
    // The size test has to come first: it stops the comparison before std::equal could read past
    // the end of a smaller second picture.
    return a.GetSize() == b.GetSize() && std::equal(a.GetData(), a.GetData() + 3 * n, b.GetData());
}

}  // namespace

TEST(PackedThumbnail, PhotosKeepAFewKilobytesAndUnpackToTheSamePicture)
{
    TempFolder tmp;
    // The sizes show the fit into 100 by 100 with proportions kept: 900x1600 shrinks by 16 to
    // 56.25, cut to 56, by 100, while 40x30 is enlarged 2.5 times to 100x75.
    const struct {
        const char *name;
        std::string bytes;
        wxSize size;
    } photos[] = {
        {"wide.jpg", sample::MakeJpeg(1600, 1200, 11), {100, 75}},
        {"tall.jpg", sample::MakeJpeg(900, 1600, 12), {56, 100}},
        {"small.png", sample::MakePng(40, 30, 13), {100, 75}},
    };
    for (const auto &p : photos) {
        WriteBytes(tmp / p.name, p.bytes);
        const wxImage original = MakeThumbnailImage(tmp / p.name);
        ASSERT_TRUE(original.IsOk()) << p.name;
        const PackedThumbnail packed = PackedThumbnail::FromImage(original);
        // The PNG source is expected as Jpeg too: the packed form follows whether the thumbnail
        // has transparency, not the type of the file.
        EXPECT_EQ(packed.GetKind(), PackedThumbnail::Kind::Jpeg) << p.name;
        // A bitmap of the same picture holds 4 bytes a pixel: 30 KB here.
        EXPECT_GT(packed.Bytes(), 0u);
        EXPECT_LT(packed.Bytes(), 8u * 1024) << p.name;
        const wxImage back = packed.Unpack();
        ASSERT_TRUE(back.IsOk()) << p.name;
        EXPECT_EQ(back.GetSize(), p.size) << p.name;
        EXPECT_FALSE(back.HasAlpha());
        // JPEG loses detail, so the pixels are only held to an average of less than 3 levels out
        // of 255.
        EXPECT_LT(MeanDifference(original, back), 3.0) << p.name;

        // The task's own route gives the same.
        const PackedThumbnail made = MakePackedThumbnail(nullptr, tmp / p.name);
        EXPECT_EQ(made.GetKind(), PackedThumbnail::Kind::Jpeg);
        EXPECT_EQ(made.Unpack().GetSize(), p.size);
    }
}

TEST(PackedThumbnail, TransparencyIsKeptExactly)
{
    // Half transparent, a quarter clear, the rest opaque, over a pattern.
    wxImage alpha(80, 60);
    // A new wxImage has no alpha channel, and SetAlpha needs one to write to.
    alpha.InitAlpha();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // The largest values are 237, 236 and 127, so no channel wraps around in the cast.
            alpha.SetRGB(x, y, (unsigned char)(x * 3), (unsigned char)(y * 4), (unsigned char)(x ^ y));
            // Columns 0 to 19 are clear, 20 to 39 get 128 and 40 to 79 are opaque.
            alpha.SetAlpha(x, y, x < 20 ? 0 : x < 40 ? 128 : 255);
        }
    const PackedThumbnail packed = PackedThumbnail::FromImage(alpha);
    EXPECT_EQ(packed.GetKind(), PackedThumbnail::Kind::Png);
    const wxImage back = packed.Unpack();
    ASSERT_TRUE(back.IsOk());
    ASSERT_TRUE(back.HasAlpha());
    // The steps take a sample of the pixels, with columns from all three alpha bands.
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 80; x += 3) {
            ASSERT_EQ(back.GetAlpha(x, y), alpha.GetAlpha(x, y)) << x << "," << y;
            // The colour under a fully clear pixel cannot be seen, so it may change; at alpha 128
            // it must still match exactly.
            if (alpha.GetAlpha(x, y) > 0) {
                ASSERT_EQ(back.GetRed(x, y), alpha.GetRed(x, y)) << x << "," << y;
                ASSERT_EQ(back.GetBlue(x, y), alpha.GetBlue(x, y)) << x << "," << y;
            }
        }

    // A mask colour (as GIFs have) is transparency too.
    wxImage masked(30, 30);
    masked.SetRGB(wxRect(0, 0, 30, 30), 10, 200, 30);
    masked.SetRGB(wxRect(0, 0, 10, 30), 255, 0, 255);
    // Only the left ten columns have this colour, so they alone become transparent.
    masked.SetMaskColour(255, 0, 255);
    const wxImage unmasked = PackedThumbnail::FromImage(masked).Unpack();
    ASSERT_TRUE(unmasked.IsOk());
    // IsTransparent answers for a mask as well as for alpha, so the check holds whichever of them
    // the unpacked picture carries.
    EXPECT_TRUE(unmasked.IsTransparent(2, 15));
    EXPECT_FALSE(unmasked.IsTransparent(20, 15));
    EXPECT_EQ(unmasked.GetGreen(20, 15), 200);
}

TEST(PackedThumbnail, VideosFailuresAndWaitingHoldNoBytes)
{
    TempFolder tmp;
    // The length is given because the text holds zero bytes and would otherwise end at the first
    // one. The literal is split after \x14 because the f that follows would be read as another hex
    // digit.
    WriteBytes(tmp / "clip.mov",
               std::string("\0\0\0\x14"
                           "ftypqt  \0\0\0\0qt  ",
                           20));
    // Begins as a JPEG does but has no picture data behind it, so it must end as Failed and not as
    // Jpeg.
    WriteBytes(tmp / "broken.jpg", std::string("\xFF\xD8\xFF\xE0 not the rest of a picture", 30));
    const PackedThumbnail video = MakePackedThumbnail(nullptr, tmp / "clip.mov");
    EXPECT_EQ(video.GetKind(), PackedThumbnail::Kind::Video);
    EXPECT_EQ(video.Bytes(), 0u);
    EXPECT_TRUE(SamePixels(video.Unpack(), VideoThumbnailImage())) << "drawn, never compressed";

    // Waiting and Failed both hold no bytes and unpack to an invalid image, so GetKind() is what
    // tells a thumbnail still to be made from one that could not be.
    const struct {
        const char *what;
        PackedThumbnail thumbnail;
        PackedThumbnail::Kind kind;
    } empty[] = {
        {"not made yet", PackedThumbnail(), PackedThumbnail::Kind::Waiting},
        {"broken file", MakePackedThumbnail(nullptr, tmp / "broken.jpg"), PackedThumbnail::Kind::Failed},
        {"missing file", MakePackedThumbnail(nullptr, tmp / "missing.jpg"), PackedThumbnail::Kind::Failed},
        {"no path", MakePackedThumbnail(nullptr, std::string()), PackedThumbnail::Kind::Failed},
        {"invalid image", PackedThumbnail::FromImage(wxImage()), PackedThumbnail::Kind::Failed},
    };
    for (const auto &e : empty) {
        EXPECT_EQ(e.thumbnail.GetKind(), e.kind) << e.what;
        EXPECT_EQ(e.thumbnail.Bytes(), 0u) << e.what;
        EXPECT_FALSE(e.thumbnail.Unpack().IsOk()) << e.what;
    }
}
