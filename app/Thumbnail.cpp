// Thumbnail decoding. A 12-megapixel photo decoded in full costs about a
// tenth of a second, so JPEGs are decoded scaled in the DCT and HEIC files
// from their embedded preview whenever one covers the box.
#include "Thumbnail.h"

#include "ImageOrientation.h"
#include "SkinPicture.h"
#include "StoredSource.h"
#include "ZVFileDescriptor.h"
#include "ZVTool.h"

#include <libheif/heif.h>
#include "TurboJpeg.h"
#include <wx/bitmap.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// No photo comes near this; a stored file past it (or a video) is never
// read into memory, as one of these runs on every core.
constexpr uint64_t kMaxPictureBytes = 64ull << 20;

// A file of the ISO media family ("ftyp" box first) that no HEIF decoder
// takes, an older QuickTime movie (which starts straight with one of its
// own atoms), or an AVI: a video, shown by its icon.
bool IsVideo(const unsigned char *head, size_t n)
{
    if (n < 12)
        return false;
    if (std::memcmp(head + 4, "ftyp", 4) == 0)
        return heif_check_filetype(head, int(n)) != heif_filetype_yes_supported;
    for (const char *atom : {"moov", "mdat", "wide", "free", "skip", "pnot"}) {
        if (std::memcmp(head + 4, atom, 4) == 0)
            return true;
    }
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0;
}

enum class Picture { Read, Video, Refused };

// Reads a stored picture whole from the descriptor (which it closes), but
// only a plain file no larger than the cap, never past the size it had when
// looked at, and a video not at all.
Picture ReadPicture(int fd, std::vector<unsigned char> &data)
{
    ZVFileDescriptor owner(fd);
    ZVFile f{owner ? ::fdopen(owner.get(), "rb") : nullptr};
    if (!f)
        return Picture::Refused;
    owner.Release();  // the stream closes it now
    struct stat st {};
    if (::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return Picture::Refused;
    unsigned char head[64];
    const size_t got = std::fread(head, 1, sizeof head, f.get());
    if (IsVideo(head, got))
        return Picture::Video;
    if (uint64_t(st.st_size) > kMaxPictureBytes)
        return Picture::Refused;
    data.assign(head, head + got);
    data.resize(size_t(st.st_size));
    if (data.size() > got)
        data.resize(got + std::fread(data.data() + got, 1, data.size() - got, f.get()));
    return std::ferror(f.get()) ? Picture::Refused : Picture::Read;
}

bool IsJpeg(const std::vector<unsigned char> &d)
{
    return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

// Past this many pixels a picture to view is decoded at a reduced scale: a
// screen shows far fewer, and a full one would take gigabytes.
constexpr int64_t kMaxViewPixels = 64ll << 20;

// Scales a decoded picture to its box size (kept whole for viewing), or
// hands back an invalid image.
wxImage FinishScaled(wxImage image, int fullWidth, int fullHeight, bool full)
{
    if (!image.IsOk())
        return wxImage();
    if (full)
        return image;
    const ThumbSize fit = FitThumbnail(fullWidth, fullHeight);
    if (image.GetWidth() != fit.width || image.GetHeight() != fit.height)
        image.Rescale(fit.width, fit.height, wxIMAGE_QUALITY_NORMAL);
    return image;
}

// Decodes at the smallest DCT scale that still covers the box size (for
// viewing: the largest within kMaxViewPixels). Returns an invalid image when
// libjpeg-turbo refuses the file (CMYK, broken header): the caller then tries
// the general decoder.
wxImage DecodeJpegScaled(const std::vector<unsigned char> &data, bool full)
{
    TjHandle tj{tjInitDecompress()};
    if (!tj)
        return wxImage();
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), data.data(), (unsigned long)data.size(), &width, &height, &subsamp, &colorspace) !=
            0 ||
        width <= 0 || height <= 0)
        return wxImage();
    const ThumbSize fit = FitThumbnail(width, height);

    int count = 0;
    tjscalingfactor *factors = tjGetScalingFactors(&count);
    int bestWidth = width, bestHeight = height;
    const bool tooLarge = full && int64_t(width) * height > kMaxViewPixels;
    if (tooLarge)
        bestWidth = bestHeight = 0;
    for (int i = 0; factors && i < count; ++i) {
        const int w = TJSCALED(width, factors[i]);
        const int h = TJSCALED(height, factors[i]);
        if (full) {
            if (tooLarge && int64_t(w) * h <= kMaxViewPixels && w > bestWidth) {
                bestWidth = w;
                bestHeight = h;
            }
        } else if (w >= fit.width && h >= fit.height && w <= bestWidth && h <= bestHeight) {
            bestWidth = w;
            bestHeight = h;
        }
    }

    if (bestWidth <= 0 || bestHeight <= 0)
        return wxImage();
    wxImage image(bestWidth, bestHeight, false);
    if (!image.IsOk())
        return wxImage();
    if (tjDecompress2(tj.get(), data.data(), (unsigned long)data.size(), image.GetData(), bestWidth, bestWidth * 3,
                      bestHeight, TJPF_RGB, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0 &&
        tjGetErrorCode(tj.get()) != TJERR_WARNING)
        return wxImage();
    return FinishScaled(image, width, height, full);
}

struct HeifContextFree {
    void operator()(heif_context *c) const
    {
        if (c)
            heif_context_free(c);
    }
};
struct HeifHandleFree {
    void operator()(heif_image_handle *h) const
    {
        if (h)
            heif_image_handle_release(h);
    }
};
struct HeifImageFree {
    void operator()(heif_image *i) const
    {
        if (i)
            heif_image_release(i);
    }
};
using HeifContext = std::unique_ptr<heif_context, HeifContextFree>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifHandleFree>;
using HeifImage = std::unique_ptr<heif_image, HeifImageFree>;

wxImage DecodeHeif(const std::vector<unsigned char> &data, bool full)
{
    HeifContext ctx{heif_context_alloc()};
    if (!ctx)
        return wxImage();
    if (heif_context_read_from_memory_without_copy(ctx.get(), data.data(), data.size(), nullptr).code != heif_error_Ok)
        return wxImage();
    heif_image_handle *raw = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok)
        return wxImage();
    HeifHandle primary{raw};
    const int width = heif_image_handle_get_width(primary.get());
    const int height = heif_image_handle_get_height(primary.get());
    if (width <= 0 || height <= 0)
        return wxImage();
    const ThumbSize fit = FitThumbnail(width, height);

    // Cameras store a small preview beside the full picture; the smallest one
    // that still covers the box is decoded instead of the full picture.
    HeifHandle source;
    const int thumbs = heif_image_handle_get_number_of_thumbnails(primary.get());
    if (thumbs > 0 && !full) {
        std::vector<heif_item_id> ids(static_cast<size_t>(thumbs));
        const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), thumbs);
        int bestArea = 0;
        for (int i = 0; i < listed; ++i) {
            heif_image_handle *t = nullptr;
            if (heif_image_handle_get_thumbnail(primary.get(), ids[size_t(i)], &t).code != heif_error_Ok)
                continue;
            HeifHandle thumb{t};
            const int w = heif_image_handle_get_width(t), h = heif_image_handle_get_height(t);
            if (w >= fit.width && h >= fit.height && (bestArea == 0 || w * h < bestArea)) {
                bestArea = w * h;
                source = std::move(thumb);
            }
        }
    }
    heif_image *decodedRaw = nullptr;
    if (heif_decode_image(source ? source.get() : primary.get(), &decodedRaw, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return wxImage();
    HeifImage decoded{decodedRaw};
    const int w = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0)
        return wxImage();
    wxImage image(w, h, false);
    if (!image.IsOk())
        return wxImage();
    unsigned char *dst = image.GetData();
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + size_t(y) * size_t(w) * 3, plane + size_t(y) * size_t(stride), size_t(w) * 3);
    return FinishScaled(image, width, height, full);
}

wxImage DecodeGeneral(const std::vector<unsigned char> &data, bool full)
{
    wxMemoryInputStream in(data.data(), data.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_ANY) || !image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxImage();
    return FinishScaled(image, image.GetWidth(), image.GetHeight(), full);
}

}  // namespace

ThumbSize FitThumbnail(int width, int height)
{
    const float w = float(width), h = float(height);
    const float e = w / (h / 100.0f);
    ThumbSize fit;
    if (e <= 100.0f) {
        fit = {int(e), kThumbnailBox};
    } else {
        fit = {kThumbnailBox, int(h / (w / 100.0f))};
    }
    // A sliver-thin picture would truncate to 0, which no image can have.
    if (fit.width < 1)
        fit.width = 1;
    if (fit.height < 1)
        fit.height = 1;
    return fit;
}

wxImage MakeThumbnailImage(const wxString &path)
{
    return MakeThumbnailImage(nullptr, path);
}

wxImage MakeThumbnailImage(const std::string &path)
{
    return MakeThumbnailImage(nullptr, path);
}

wxImage MakeThumbnailImage(BackupEntry *entry, const wxString &path)
{
    const wxScopedCharBuffer utf8 = path.utf8_str();
    return MakeThumbnailImage(entry, std::string(utf8.data(), utf8.length()));
}

namespace {

// The thumbnail of a stored file, or with `full` the picture at its own
// size; `video` tells a video's icon from a picture.
wxImage DecodeStored(BackupEntry *entry, const std::string &path, bool *video, bool full)
{
    wxLogNull quiet;  // decoding errors are not shown
    *video = false;
    if (path.empty())
        return wxImage();
    std::vector<unsigned char> data;
    const Picture read = ReadPicture(OpenStoredSource(entry, path), data);
    if (read == Picture::Video) {
        *video = true;
        return VideoThumbnailImage();
    }
    if (read != Picture::Read || data.empty())
        return wxImage();
    if (IsJpeg(data)) {
        const int orientation = JpegOrientation(data.data(), data.size());
        wxImage image = DecodeJpegScaled(data, full);
        if (!image.IsOk())
            image = DecodeGeneral(data, full);
        return Oriented(image, orientation);
    } else if (data.size() >= 12 && heif_check_filetype(data.data(), 12) == heif_filetype_yes_supported) {
        wxImage image = DecodeHeif(data, full);
        if (image.IsOk())
            return image;
    }
    return DecodeGeneral(data, full);
}

}  // namespace

wxImage MakeThumbnailImage(BackupEntry *entry, const std::string &path)
{
    bool video = false;
    return DecodeStored(entry, path, &video, false);
}

wxImage MakeFullImage(BackupEntry *entry, const std::string &path, bool *video)
{
    return DecodeStored(entry, path, video, true);
}

PackedThumbnail MakePackedThumbnail(BackupEntry *entry, const std::string &path)
{
    bool video = false;
    const wxImage image = DecodeStored(entry, path, &video, false);
    return video ? PackedThumbnail::OfVideo() : PackedThumbnail::FromImage(image);
}

wxBitmap *LoadThumbnailPlaceholder()
{
    return new wxBitmap(LoadOptionalSkinBitmap("image/content/unload_picture.png"));
}
