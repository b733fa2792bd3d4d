// Reads the orientation tag from a JPEG's EXIF block. The block is outside
// input: every offset is checked against the bytes that are really there.
#include "ImageOrientation.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

struct TiffReader {
    const unsigned char *data;
    size_t size;
    bool littleEndian;

    bool Has(size_t at, size_t bytes) const { return at <= size && bytes <= size - at; }
    uint16_t U16(size_t at) const
    {
        return littleEndian ? uint16_t(data[at] | data[at + 1] << 8) : uint16_t(data[at] << 8 | data[at + 1]);
    }
    uint32_t U32(size_t at) const
    {
        const uint32_t a = data[at], b = data[at + 1], c = data[at + 2], d = data[at + 3];
        return littleEndian ? (a | b << 8 | c << 16 | d << 24) : (a << 24 | b << 16 | c << 8 | d);
    }
};

// The orientation in a TIFF structure (the payload of "Exif\0\0"), or 1.
int TiffOrientation(const unsigned char *tiff, size_t size)
{
    if (size < 8)
        return 1;
    TiffReader r{tiff, size, false};
    if (std::memcmp(tiff, "II", 2) == 0)
        r.littleEndian = true;
    else if (std::memcmp(tiff, "MM", 2) != 0)
        return 1;
    if (r.U16(2) != 42)
        return 1;
    const size_t ifd = r.U32(4);
    if (!r.Has(ifd, 2))
        return 1;
    const size_t entries = r.U16(ifd);
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if (!r.Has(entry, 12))
            return 1;
        if (r.U16(entry) != kOrientationTag)
            continue;
        if (r.U16(entry + 2) != kTypeShort || r.U32(entry + 4) != 1)
            return 1;
        const int value = r.U16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace

int JpegOrientation(const unsigned char *data, size_t size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 1;
    // Walk the marker segments up to the image data; EXIF sits in an APP1
    // segment near the start.
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)  // end of image, start of scan
            break;
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || length > size - at - 2)
            break;
        const unsigned char *payload = data + at + 4;
        const size_t payloadSize = length - 2;
        if (marker == 0xE1 && payloadSize >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0)
            return TiffOrientation(payload + 6, payloadSize - 6);
        at += 2 + length;
    }
    return 1;
}

wxImage Oriented(const wxImage &image, int orientation)
{
    if (!image.IsOk())
        return image;
    switch (orientation) {
    case 2: return image.Mirror(true);
    case 3: return image.Rotate180();
    case 4: return image.Mirror(false);
    case 5: return image.Rotate90(true).Mirror(true);
    case 6: return image.Rotate90(true);
    case 7: return image.Rotate90(true).Mirror(false);
    case 8: return image.Rotate90(false);
    default: return image;
    }
}
