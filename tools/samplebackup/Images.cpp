// JPEG and PNG encoders for sample pictures.
#include "Images.h"

#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace sample {

namespace {

// A soft diagonal gradient with a seed-dependent hue and a lighter disc, so
// thumbnails look like pictures and differ from each other.
std::vector<unsigned char> Pattern(int width, int height, uint32_t seed)
{
    // Widening width first makes the whole product a size_t, so a large picture can't overflow
    // int.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    // Each base channel lands in 60..209. With seed 100, red is 60 + 3700 % 150 = 160, while blue
    // is 60 + 5300 % 150 = 110.
    const int r0 = 60 + static_cast<int>(seed * 37 % 150);
    const int g0 = 60 + static_cast<int>(seed * 91 % 150);
    const int b0 = 60 + static_cast<int>(seed * 53 % 150);
    const int cx = width / 3 + static_cast<int>(seed % 7) * width / 21;
    const int cy = height / 3 + static_cast<int>(seed % 5) * height / 15;
    // The disc's radius is a quarter of the shorter side, kept squared to spare a root per pixel:
    // 320x240 gives 240 * 240 / 16 = 3600, a radius of 60.
    const long radius2 = static_cast<long>(width < height ? width : height) * (width < height ? width : height) / 16;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int t = (x + y) * 80 / (width + height);
            const long dx = x - cx, dy = y - cy;
            const int lift = dx * dx + dy * dy < radius2 ? 50 : 0;
            unsigned char *px = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Red can reach 209 + 79 + 50 = 338, so it is capped before the cast would wrap it. No
            // lower bound is needed: blue, the one channel that falls with t, stays at 61 or more.
            px[0] = static_cast<unsigned char>(std::min(255, r0 + t + lift));
            px[1] = static_cast<unsigned char>(std::min(255, g0 + t / 2 + lift));
            px[2] = static_cast<unsigned char>(std::min(255, b0 + 40 - t / 2 + lift));
        }
    }
    return rgb;
}

// PNG integers are big-endian, whatever the host's byte order: 320 goes out as 00 00 01 40.
void PutU32(std::string &out, uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length counts only the data, but the CRC covers type and data, which is why the two are
// joined first. Empty data is valid and gives length 0, as IEND needs.
void PutChunk(std::string &out, const char type[4], const std::string &data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()), body.size())));
}

}  // namespace

std::string MakeJpeg(int width, int height, uint32_t seed, int quality)
{
    const std::vector<unsigned char> rgb = Pattern(width, height, seed);
    tjhandle handle = tjInitCompress();
    if (!handle)
        return std::string();
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    std::string out;
    // Pitch 0 means tightly packed rows, as Pattern lays them out. The library allocates the
    // buffer, so tjFree must release it after the copy; on failure out stays empty.
    if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, quality, 0) == 0)
        out.assign(reinterpret_cast<const char *>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

std::string MakePng(int width, int height, uint32_t seed)
{
    const std::vector<unsigned char> rgb = Pattern(width, height, seed);
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), rgb.begin() + static_cast<long>(y) * width * 3,
                   rgb.begin() + static_cast<long>(y + 1) * width * 3);
    }
    // compressBound gives the worst case; compress2 then lowers packedSize to the bytes really
    // written, and the resize drops the unused tail from the IDAT chunk.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef *>(&packed[0]), &packedSize, raw.data(), raw.size(), 6);
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    header += '\x08';  // bit depth
    header += '\x02';  // colour type: RGB
    // Zero bytes are appended as single characters because a C string would end at the first one.
    // IHDR must come to 13 bytes: 4 + 4 + 5.
    header += '\0';    // compression
    header += '\0';    // filter
    header += '\0';    // no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());
    return png;
}

}  // namespace sample
