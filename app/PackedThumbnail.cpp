// Thumbnails kept compressed. Photos are opaque and full of fine detail, on
// which JPEG is five times smaller than PNG and its loss is not visible at
// this size; pictures with transparency (stickers, drawings) keep it in PNG.
// The video icon is one picture for all videos, so it is not stored at all.
#include "PackedThumbnail.h"

#include "ThumbnailBox.h"
#include "TurboJpeg.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstring>

namespace {

// Good enough that a 100-pixel picture shows no blocks or smearing of
// coloured edges (hence no chroma subsampling), small enough for ~4 KB.
constexpr int kJpegQuality = 88;

struct TjBufferFree {
    void operator()(unsigned char *p) const { tjFree(p); }
};

std::unique_ptr<unsigned char[]> CopyOf(const unsigned char *bytes, size_t n)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[n]);
    std::memcpy(copy.get(), bytes, n);
    return copy;
}

// The picture's colours over white: what it looks like in its cell.
wxImage OverWhite(const wxImage &image)
{
    wxImage flat = image.Copy();
    if (flat.HasMask())
        flat.InitAlpha();  // turns the mask into alpha
    if (!flat.HasAlpha())
        return flat;
    unsigned char *rgb = flat.GetData();
    const unsigned char *alpha = flat.GetAlpha();
    const size_t pixels = size_t(flat.GetWidth()) * size_t(flat.GetHeight());
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = (unsigned char)((rgb[i * 3 + c] * alpha[i] + 255 * (255 - alpha[i]) + 127) / 255);
    flat.ClearAlpha();
    return flat;
}

}  // namespace

PackedThumbnail PackedThumbnail::FromImage(const wxImage &image)
{
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return OfFailure();
    wxLogNull quiet;
    const bool transparent = image.HasAlpha() || image.HasMask();
    if (transparent && wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        wxMemoryOutputStream out;
        if (image.SaveFile(out, wxBITMAP_TYPE_PNG) && out.GetLength() > 0 && out.GetLength() < UINT32_MAX) {
            PackedThumbnail packed(Kind::Png);
            packed.size_ = uint32_t(out.GetLength());
            packed.data_.reset(new unsigned char[packed.size_]);
            out.CopyTo(packed.data_.get(), packed.size_);
            return packed;
        }
    }

    const wxImage opaque = transparent ? OverWhite(image) : image;
    TjHandle tj{tjInitCompress()};
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    const bool encoded = tj &&
        tjCompress2(tj.get(), opaque.GetData(), opaque.GetWidth(), opaque.GetWidth() * 3, opaque.GetHeight(), TJPF_RGB,
                    &jpeg, &size, TJSAMP_444, kJpegQuality, 0) == 0;
    std::unique_ptr<unsigned char, TjBufferFree> owned(jpeg);
    if (!encoded || size == 0 || size >= UINT32_MAX)
        return OfFailure();
    PackedThumbnail packed(Kind::Jpeg);
    packed.size_ = uint32_t(size);
    packed.data_ = CopyOf(jpeg, size);
    return packed;
}

wxImage PackedThumbnail::Unpack() const
{
    switch (kind_) {
    case Kind::Video: return VideoThumbnailImage();
    case Kind::Png: {
        wxLogNull quiet;
        wxMemoryInputStream in(data_.get(), size_);
        wxImage image;
        if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
            return wxImage();
        return image;
    }
    case Kind::Jpeg: {
        TjHandle tj{tjInitDecompress()};
        int width = 0, height = 0, subsamp = 0, colorspace = 0;
        if (!tj || tjDecompressHeader3(tj.get(), data_.get(), size_, &width, &height, &subsamp, &colorspace) != 0 ||
            width <= 0 || height <= 0 || width > 4 * kThumbnailBox || height > 4 * kThumbnailBox)
            return wxImage();
        wxImage image(width, height, false);
        if (!image.IsOk() ||
            tjDecompress2(tj.get(), data_.get(), size_, image.GetData(), width, width * 3, height, TJPF_RGB, 0) != 0)
            return wxImage();
        return image;
    }
    case Kind::Waiting:
    case Kind::Failed: break;
    }
    return wxImage();
}
