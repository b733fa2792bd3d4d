// The UI-free thumbnail routine: box sizes and the decoders behind it.
#include "TestSupport.h"
#include "Thumbnail.h"

#include "ImageOrientation.h"
#include "Images.h"

#include <array>
#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace {

// Plain ints, so differences between two colours can go below zero without wrapping.
struct Rgb {
    int r, g, b;
};

// Mean colour over the packed three-byte pixels. The image must have at least one pixel, since the
// sums are divided by the pixel count; callers check IsOk() first.
Rgb Average(const wxImage &image)
{
    long long r = 0, g = 0, b = 0;
    // Widened before multiplying, so the product is not computed in int.
    const long long n = (long long)image.GetWidth() * image.GetHeight();
    const unsigned char *d = image.GetData();
    for (long long i = 0; i < n; ++i) {
        r += d[3 * i];
        g += d[3 * i + 1];
        b += d[3 * i + 2];
    }
    return {int(r / n), int(g / n), int(b / n)};
}

// A solid-colour picture as a libheif image.
heif_image *SolidHeifImage(int w, int h, Rgb c)
{
    heif_image *img = nullptr;
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
    heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    uint8_t *p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    // Rows are reached through the stride, which may be larger than 3 * w when the library pads
    // them.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p[y * stride + 3 * x] = uint8_t(c.r);
            p[y * stride + 3 * x + 1] = uint8_t(c.g);
            p[y * stride + 3 * x + 2] = uint8_t(c.b);
        }
    return img;
}

// A HEIC file whose main picture is red and whose embedded preview (when
// `previewBox` > 0) is blue, so the test can tell which one was decoded.
bool WriteHeic(const std::string &path, int w, int h, int previewBox)
{
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    // Fails where libheif was built or installed without an HEVC encoder; the test that calls this
    // skips itself then.
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(ctx);
        return false;
    }
    // Lossy coding shifts the colours a little, which is why the test compares against a threshold
    // of 150 and not with 220 itself.
    heif_encoder_set_lossy_quality(encoder, 50);
    heif_image *red = SolidHeifImage(w, h, {220, 30, 30});
    heif_image_handle *handle = nullptr;
    bool ok = heif_context_encode_image(ctx, red, encoder, nullptr, &handle).code == heif_error_Ok;
    if (ok && previewBox > 0) {
        // The blue picture has the full size; the encoder scales it down to fit previewBox, so a
        // box of 320 turns 1024x768 into 320x240.
        heif_image *blue = SolidHeifImage(w, h, {30, 30, 220});
        heif_image_handle *thumb = nullptr;
        ok = heif_context_encode_thumbnail(ctx, blue, handle, encoder, nullptr, previewBox, &thumb).code == heif_error_Ok;
        heif_image_handle_release(thumb);
        heif_image_release(blue);
    }
    // The earlier result is tested first, so no file is written after a failed encoding. The
    // releases below run either way.
    ok = ok && heif_context_write_to_file(ctx, path.c_str()).code == heif_error_Ok;
    heif_image_handle_release(handle);
    heif_image_release(red);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return ok;
}

// An EXIF APP1 segment whose first directory holds `entries` (tag, type,
// count, value) in the given byte order.
std::string ExifSegment(const std::vector<std::array<uint32_t, 4>> &entries, bool littleEndian = true)
{
    // The first two bytes announce the byte order, and both lambdas below write every later number
    // in that order.
    std::string tiff = littleEndian ? "II" : "MM";
    auto u16 = [&](uint32_t v) {
        if (littleEndian)
            tiff += {char(v & 0xFF), char(v >> 8 & 0xFF)};
        else
            tiff += {char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    // Built from two u16 calls, so the order of the halves has to follow the byte order as well.
    auto u32 = [&](uint32_t v) {
        if (littleEndian) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        } else {
            u16(v >> 16);
            u16(v & 0xFFFF);
        }
    };
    u16(42);
    // The offset counts from the start of the TIFF data: two bytes of byte order, two for the 42
    // and four for this number make 8.
    u32(8);  // the directory follows the header
    u16(uint32_t(entries.size()));
    for (const auto &e : entries) {
        u16(e[0]);
        u16(e[1]);
        u32(e[2]);
        // Entries are 12 bytes: tag, type, count and a four-byte value field. The value comes
        // before the padding in both byte orders.
        u16(e[3]);  // a SHORT sits in the first half of the value field
        u16(0);
    }
    // A zero offset says that no further directory follows.
    u32(0);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The segment's length counts its own two bytes but not the marker. With one entry the TIFF
    // data has 26 bytes and the payload 32, so the length is 34. JPEG stores it high byte first,
    // whatever order the EXIF data uses.
    const size_t length = payload.size() + 2;
    return std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

// Puts the segment right behind the two-byte start marker, where a JPEG's application segments
// belong. The input must have at least two bytes.
std::string WithSegment(const std::string &jpeg, const std::string &segment)
{
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

int OrientationOf(const std::string &bytes)
{
    return JpegOrientation(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

}  // namespace

TEST(FitThumbnail, FillsTheBoxInOneDirection)
{
    // The longer side becomes 100 and the other follows in proportion, rounded down: 100x300 gives
    // 33.3 and so 33. Smaller pictures grow to the box, and a side that would come out as 0 is
    // raised to 1.
    const struct {
        int w, h, fw, fh;
    } cases[] = {
        {300, 150, 100, 50},   {150, 300, 50, 100},  {50, 50, 100, 100}, {100, 300, 33, 100}, {4000, 3000, 100, 75},
        {3024, 4032, 75, 100}, {100, 100, 100, 100}, {1, 10000, 1, 100},  // would truncate to 0 wide
        {10000, 1, 100, 1},
    };
    for (const auto &c : cases) {
        const ThumbSize s = FitThumbnail(c.w, c.h);
        EXPECT_EQ(s.width, c.fw) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.fh) << c.w << "x" << c.h;
    }
}

TEST(MakeThumbnailImage, LargeJpegIsDecodedScaledToItsBox)
{
    TempFolder tmp;
    const std::string jpeg = sample::MakeJpeg(4000, 3000, 7);
    ASSERT_FALSE(jpeg.empty());
    WriteBytes(tmp / "photo.jpg", jpeg);
    const wxImage thumb = MakeThumbnailImage(wxString::FromUTF8((tmp / "photo.jpg").c_str()));
    ASSERT_TRUE(thumb.IsOk());
    EXPECT_EQ(thumb.GetWidth(), 100);
    EXPECT_EQ(thumb.GetHeight(), 75);

    // Same picture as the full decode, scaled: the average colour agrees.
    wxImage full(wxString::FromUTF8((tmp / "photo.jpg").c_str()), wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(full.IsOk());
    // The two pictures are scaled in different ways, so their pixels need not match; mean colours
    // within 12 of each other show that the content is the same.
    const Rgb a = Average(thumb), b = Average(full.Scale(100, 75, wxIMAGE_QUALITY_BOX_AVERAGE));
    EXPECT_NEAR(a.r, b.r, 12);
    EXPECT_NEAR(a.g, b.g, 12);
    EXPECT_NEAR(a.b, b.b, 12);

    WriteBytes(tmp / "tall.jpg", sample::MakeJpeg(600, 1200, 8));
    const wxImage tall = MakeThumbnailImage(wxString::FromUTF8((tmp / "tall.jpg").c_str()));
    EXPECT_EQ(tall.GetWidth(), 50);
    EXPECT_EQ(tall.GetHeight(), 100);
}

TEST(MakeThumbnailImage, SmallPicturesAreEnlargedAndOtherFormatsDecoded)
{
    TempFolder tmp;
    WriteBytes(tmp / "small.png", sample::MakePng(50, 50, 3));
    WriteBytes(tmp / "small.jpg", sample::MakeJpeg(40, 20, 3));
    const wxImage png = MakeThumbnailImage(wxString::FromUTF8((tmp / "small.png").c_str()));
    ASSERT_TRUE(png.IsOk());
    EXPECT_EQ(png.GetSize(), wxSize(100, 100));
    const wxImage jpg = MakeThumbnailImage(wxString::FromUTF8((tmp / "small.jpg").c_str()));
    ASSERT_TRUE(jpg.IsOk());
    // 40x20 is enlarged by 2.5, keeping its proportions.
    EXPECT_EQ(jpg.GetSize(), wxSize(100, 50));
}

TEST(MakeThumbnailImage, FilesNoDecoderTakesGiveNoImage)
{
    TempFolder tmp;
    const std::string jpeg = sample::MakeJpeg(800, 600, 4);
    WriteBytes(tmp / "text.jpg", "this is not a picture");
    WriteBytes(tmp / "empty.jpg", "");
    // Four bytes carry the start marker but no picture data, so recognising the format is not
    // enough to give an image.
    WriteBytes(tmp / "header-only.jpg", jpeg.substr(0, 4));
    // A well-formed 24-byte ftyp box (0x18) with nothing behind it. The literal is split because
    // the "f" of "ftyp" would otherwise be read as part of the hex escape, and the length is given
    // because of the zero bytes.
    WriteBytes(tmp / "fake.heic",
               std::string("\0\0\0\x18"
                           "ftypheic\0\0\0\0mif1heic",
                           24));
    for (const char *name : {"text.jpg", "empty.jpg", "header-only.jpg", "fake.heic", "absent.jpg"})
        EXPECT_FALSE(MakeThumbnailImage(wxString::FromUTF8((tmp / name).c_str())).IsOk()) << name;
    EXPECT_FALSE(MakeThumbnailImage(std::string()).IsOk());

    // A photo cut off midway still gives a thumbnail of the right size or
    // none at all, never a crash.
    WriteBytes(tmp / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    const wxImage cut = MakeThumbnailImage(wxString::FromUTF8((tmp / "cut.jpg").c_str()));
    // Decoders may differ on half a file, so both outcomes pass, but an image must have the size
    // that 800x600 leads to.
    if (cut.IsOk()) {
        EXPECT_EQ(cut.GetSize(), wxSize(100, 75));
    }
}

// Stored files that would make the decoder read without end or read what
// is not the backup's: none is read whole; a video shows its icon.
TEST(MakeThumbnailImage, OnlyPlainPicturesUnderTheCapAreRead)
{
    TempFolder tmp;
    const std::string jpeg = sample::MakeJpeg(800, 600, 4);
    WriteBytes(tmp / "real.jpg", jpeg);
    // Sparse files: large on paper, nothing on the disk.
    WriteBytes(tmp / "movie.mov",
               std::string("\0\0\0\x14"
                           "ftypqt  \0\0\0\0qt  ",
                           20));
    std::filesystem::resize_file(tmp / "movie.mov", 3ull << 30);
    // Older QuickTime movies open with their own atoms, no "ftyp" box.
    WriteBytes(tmp / "old.mov", std::string("\0\0\0\x08wide\0\0\x10\0mdat", 16) + std::string(4088, '\x11'));
    // The same bytes as real.jpg, which is accepted below, so the size of 65 MiB is the one reason
    // to refuse this file.
    WriteBytes(tmp / "huge.jpg", jpeg);
    std::filesystem::resize_file(tmp / "huge.jpg", 65ull << 20);
    // This device never reports an end, so reading it whole would not finish.
    std::filesystem::create_symlink("/dev/zero", tmp / "zero.jpg");
    // Points to a good picture; it is refused for being a link, not for its content.
    std::filesystem::create_symlink(tmp / "real.jpg", tmp / "link.jpg");
    // Opening a pipe for reading normally waits for a writer, and none comes here, so code that
    // opened it that way would hang the test.
    ASSERT_EQ(::mkfifo((tmp / "fifo.jpg").c_str(), 0600), 0);

    // Both are known by their first bytes. In old.mov an empty "wide" atom of 8 bytes comes before
    // "mdat", whose size 0x1000 is 4096: its own 8-byte header and 4088 bytes of filler.
    for (const char *name : {"movie.mov", "old.mov"}) {
        const wxImage movie = MakeThumbnailImage(tmp / name);
        ASSERT_TRUE(movie.IsOk()) << name;
        EXPECT_EQ(movie.GetSize(), VideoThumbnailImage().GetSize()) << name;
    }
    for (const char *name : {"huge.jpg", "zero.jpg", "link.jpg", "fifo.jpg"})
        EXPECT_FALSE(MakeThumbnailImage(tmp / name).IsOk()) << name;
    EXPECT_TRUE(MakeThumbnailImage(tmp / "real.jpg").IsOk());
}

TEST(MakeThumbnailImage, HeicUsesItsEmbeddedPreviewWhenItCoversTheBox)
{
    TempFolder tmp;
    if (!WriteHeic(tmp / "with-preview.heic", 1024, 768, 320))
        GTEST_SKIP() << "this libheif has no HEVC encoder to make the test file";
    // A failure here is an error and no reason to skip, since the call above has shown that the
    // encoder works.
    ASSERT_TRUE(WriteHeic(tmp / "tiny-preview.heic", 1024, 768, 64));
    ASSERT_TRUE(WriteHeic(tmp / "no-preview.heic", 768, 1024, 0));

    const wxImage withPreview = MakeThumbnailImage(wxString::FromUTF8((tmp / "with-preview.heic").c_str()));
    ASSERT_TRUE(withPreview.IsOk());
    EXPECT_EQ(withPreview.GetSize(), wxSize(100, 75));
    // Size cannot tell which picture was used, as the preview and the main picture have the same
    // proportions; the colour can.
    EXPECT_GT(Average(withPreview).b, 150);  // the blue preview

    // A preview smaller than the box would look blurred: the full picture is used.
    const wxImage tinyPreview = MakeThumbnailImage(wxString::FromUTF8((tmp / "tiny-preview.heic").c_str()));
    ASSERT_TRUE(tinyPreview.IsOk());
    // The 64-pixel preview does not reach the 100-pixel box, so the red main picture must show.
    EXPECT_GT(Average(tinyPreview).r, 150);

    const wxImage noPreview = MakeThumbnailImage(wxString::FromUTF8((tmp / "no-preview.heic").c_str()));
    ASSERT_TRUE(noPreview.IsOk());
    EXPECT_EQ(noPreview.GetSize(), wxSize(75, 100));
    EXPECT_GT(Average(noPreview).r, 150);
}

TEST(JpegOrientation, ReadsTheTagAndToleratesBrokenBlocks)
{
    const std::string jpeg = sample::MakeJpeg(16, 8, 1);
    ASSERT_FALSE(jpeg.empty());
    // Tag 0x0112 is the orientation, type 3 a 16-bit number, count 1, value 6.
    const std::string six = ExifSegment({{0x0112, 3, 1, 6}});
    const std::string withOther = ExifSegment({{0x010F, 2, 1, 0}, {0x0112, 3, 1, 8}}, false);
    // 1, the upright position, is the answer whenever no valid tag is found. The cut to 20 bytes
    // keeps marker and length (4), the EXIF prefix (6), the TIFF header (8) and the entry count
    // (2), so one entry is announced and JPEG data follows in its place. The cut to 12 ends right
    // after the prefix, although the segment claims 34 bytes.
    const struct {
        const char *what;
        std::string bytes;
        int orientation;
    } cases[] = {
        {"no EXIF", jpeg, 1},
        {"little-endian tag", WithSegment(jpeg, six), 6},
        {"big-endian, after another tag", WithSegment(jpeg, withOther), 8},
        {"after an APP0 segment", WithSegment(jpeg, std::string("\xFF\xE0\x00\x04\x00\x00", 6) + six), 6},
        {"value out of range", WithSegment(jpeg, ExifSegment({{0x0112, 3, 1, 9}})), 1},
        {"wrong type", WithSegment(jpeg, ExifSegment({{0x0112, 4, 1, 6}})), 1},
        {"more entries claimed than present", WithSegment(jpeg, ExifSegment({{0x0112, 3, 1, 6}}).substr(0, 20)), 1},
        {"segment longer than the file", WithSegment(jpeg, six).substr(0, 12), 1},
        {"not a JPEG", "GIF89a", 1},
        {"empty", "", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrientationOf(c.bytes), c.orientation) << c.what;

    // Every cut of a file with the block gives an answer, never a read
    // beyond the bytes (the sanitizer build watches).
    const std::string full = WithSegment(jpeg, withOther);
    // The start marker takes 2 bytes and the segment with two entries 48, so the cuts run from an
    // empty input through each part of the block to 14 bytes beyond it.
    for (size_t n = 0; n <= 64; ++n) {
        const int o = OrientationOf(full.substr(0, n));
        // 1 while the tag cannot be read yet, 8 once it can; no other number may come out of a
        // partial block.
        EXPECT_TRUE(o == 1 || o == 8) << n;
    }
}

TEST(MakeThumbnailImage, JpegsAreTurnedAsTheirOrientationSays)
{
    // Where the stored picture's top-left and top-right corners are shown,
    // for each orientation (T = top, B = bottom, L = left, R = right).
    const struct {
        int orientation;
        const char *topLeftGoesTo;
        const char *topRightGoesTo;
    } cases[] = {
        {1, "TL", "TR"}, {2, "TR", "TL"}, {3, "BR", "BL"}, {4, "BL", "BR"},
        {5, "TL", "BL"}, {6, "TR", "BR"}, {7, "BR", "TR"}, {8, "BL", "TL"},
    };
    TempFolder tmp;
    const std::string jpeg = sample::MakeJpeg(400, 200, 5);
    WriteBytes(tmp / "plain.jpg", jpeg);
    const wxImage plain = MakeThumbnailImage(wxString::FromUTF8((tmp / "plain.jpg").c_str()));
    ASSERT_EQ(plain.GetSize(), wxSize(100, 50));
    // The first letter picks the row and the second the column, at the outermost pixel.
    auto pixel = [](const wxImage &image, const char *corner) {
        const int x = corner[1] == 'L' ? 0 : image.GetWidth() - 1;
        const int y = corner[0] == 'T' ? 0 : image.GetHeight() - 1;
        return std::array<int, 3>{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
    };
    // With equal corners a mirrored picture would pass for an unmirrored one.
    ASSERT_NE(pixel(plain, "TL"), pixel(plain, "TR")) << "the sample picture needs distinct corners";
    for (const auto &c : cases) {
        const std::string name = "o" + std::to_string(c.orientation) + ".jpg";
        // The picture data is the same in each file; just the tag differs, so any difference
        // between thumbnails comes from the turning.
        WriteBytes(tmp / name, WithSegment(jpeg, ExifSegment({{0x0112, 3, 1, uint32_t(c.orientation)}})));
        const wxImage thumb = MakeThumbnailImage(wxString::FromUTF8((tmp / name).c_str()));
        ASSERT_TRUE(thumb.IsOk()) << c.orientation;
        // Orientations 5 to 8 swap the sides, so the 100x50 thumbnail becomes 50x100.
        EXPECT_EQ(thumb.GetSize(), c.orientation >= 5 ? wxSize(50, 100) : wxSize(100, 50)) << c.orientation;
        // Compared exactly, without a tolerance: turning may move the thumbnail's pixels but not
        // blend or change them.
        EXPECT_EQ(pixel(thumb, c.topLeftGoesTo), pixel(plain, "TL")) << c.orientation;
        EXPECT_EQ(pixel(thumb, c.topRightGoesTo), pixel(plain, "TR")) << c.orientation;
    }
}
