// Prints what the camera roll's thumbnails cost while a grid lists them: one
// bitmap per photo (how they were kept before, measured here as the
// reference) against one compressed thumbnail per photo, as bytes per photo
// of resident memory, each measured in a child process of its own. Then the
// time the compression adds to making a thumbnail, against decoding the
// photo, and the time to make a drawn cell's bitmap from the compressed
// bytes, against making it from a decoded image, all in the same run.
//
// usage: bench_thumbmemory [PHOTOS=5000] (under a display: bitmaps need one)
#include "BenchFigures.h"
#include "Images.h"
#include "ItemGridTable.h"
#include "PackedThumbnail.h"
#include "TestFiles.h"
#include "TestToolkit.h"
#include "Thumbnail.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Distinct photos: the thumbnails of a camera's pictures repeat no pixels.
constexpr int kSources = 60;

// Resident growth in kB of `fill` in a child process, -1 on failure. What
// `fill` makes must stay alive: the child ends without freeing anything.
long GrowthInChild(const std::function<void()> &fill)
{
    long growth = -1;
    const bool ok = bench::FiguresFromChild(&growth, 1, [&](long *figures) {
        // Free pages the parent left resident would hide the growth.
        malloc_trim(0);
        const long before = bench::StatusKilobytes("VmRSS:");
        fill();
        figures[0] = bench::StatusKilobytes("VmRSS:") - before;
    });
    return ok ? growth : -1;
}

// The picture with a fine grain over it, as sensor noise and foliage give
// real photos: the pessimistic case for compression.
wxImage Grainy(const wxImage &image, uint32_t seed)
{
    wxImage grainy = image.Copy();
    unsigned char *p = grainy.GetData();
    const size_t n = size_t(grainy.GetWidth()) * size_t(grainy.GetHeight()) * 3;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        p[i] = (unsigned char)std::clamp(int(p[i]) + int(seed >> 27) - 16, 0, 255);
    }
    return grainy;
}

double PerItemMicros(bench::Clock::time_point since, long items)
{
    return bench::Seconds(since) * 1e6 / double(items);
}

}  // namespace

int main(int argc, char **argv)
{
    const long photos = argc > 1 ? std::max(1L, std::atol(argv[1])) : 5000;
    if (!testsupport::StartToolkit(argv[0]))
        return 1;
    wxInitAllImageHandlers();

    // 12-megapixel camera JPEGs, made into thumbnails by the program's routine.
    testsupport::TempFolder tmp("bench-thumbmemory");
    std::vector<std::string> files;
    for (int s = 0; s < kSources; ++s) {
        files.push_back(tmp / ("IMG_" + std::to_string(s) + ".JPG"));
        testsupport::WriteBytes(files.back(), sample::MakeJpeg(4000, 3000, uint32_t(100 + s), 90));
    }
    std::vector<wxImage> images;
    auto start = bench::Clock::now();
    for (const std::string &f : files)
        images.push_back(MakeThumbnailImage(f));
    const double decodeUs = PerItemMicros(start, kSources);
    for (const wxImage &image : images)
        if (!image.IsOk()) {
            std::fprintf(stderr, "bench_thumbmemory: a sample photo did not decode\n");
            return 1;
        }

    // Memory: every photo's thumbnail kept, as a bitmap or compressed.
    std::vector<wxImage> grainy;
    for (size_t i = 0; i < images.size(); ++i)
        grainy.push_back(Grainy(images[i], uint32_t(i + 1)));
    auto keepBitmaps = [&](const std::vector<wxImage> &source) {
        return GrowthInChild([&] {
            auto *kept = new std::vector<wxBitmap>;
            kept->reserve(size_t(photos));
            for (long i = 0; i < photos; ++i)
                kept->emplace_back(source[size_t(i % kSources)]);
        });
    };
    auto keepPacked = [&](const std::vector<wxImage> &source) {
        return GrowthInChild([&] {
            auto *kept = new std::vector<PackedThumbnail>;
            kept->reserve(size_t(photos));
            for (long i = 0; i < photos; ++i)
                kept->push_back(PackedThumbnail::FromImage(source[size_t(i % kSources)]));
        });
    };
    auto dataBytes = [](const std::vector<wxImage> &source) {
        double sum = 0;
        for (const wxImage &image : source)
            sum += double(PackedThumbnail::FromImage(image).Bytes());
        return sum / double(source.size());
    };
    const long bitmapKb = keepBitmaps(images);
    const long packedKb = keepPacked(images);
    const long grainyKb = keepPacked(grainy);
    std::vector<PackedThumbnail> packed;
    start = bench::Clock::now();
    for (const wxImage &image : images)
        packed.push_back(PackedThumbnail::FromImage(image));
    const double packUs = PerItemMicros(start, kSources);
    if (bitmapKb <= 0 || packedKb <= 0 || grainyKb <= 0) {
        std::fprintf(stderr, "bench_thumbmemory: a measurement failed\n");
        return 1;
    }

    // Time: a drawn cell's bitmap, from the image (as the delivery of a batch
    // did) and from the compressed bytes (as a grid now does).
    const int rounds = 20;
    start = bench::Clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const wxImage &image : images) {
            const wxBitmap bitmap(image);
            (void)bitmap;
        }
    const double fromImageUs = PerItemMicros(start, long(rounds) * kSources);
    start = bench::Clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const PackedThumbnail &p : packed) {
            const wxBitmap bitmap(p.Unpack());
            (void)bitmap;
        }
    const double fromPackedUs = PerItemMicros(start, long(rounds) * kSources);

    const double bitmapPerPhoto = bitmapKb * 1024.0 / double(photos);
    auto perPhoto = [&](long kb) { return kb * 1024.0 / double(photos); };
    std::printf("thumbnails of %ld photos (%d distinct 12 MP JPEGs), resident memory, own process each\n", photos,
                kSources);
    std::printf("  a bitmap per photo (reference):   %9.0f bytes/photo  %8.1f MB\n", bitmapPerPhoto, bitmapKb / 1024.0);
    std::printf("  compressed:                       %9.0f bytes/photo  %8.1f MB  ratio %.3f  (data alone: %.0f)\n",
                perPhoto(packedKb), packedKb / 1024.0, perPhoto(packedKb) / bitmapPerPhoto, dataBytes(images));
    std::printf("  compressed, with a fine grain:    %9.0f bytes/photo  %8.1f MB  ratio %.3f  (data alone: %.0f)\n",
                perPhoto(grainyKb), grainyKb / 1024.0, perPhoto(grainyKb) / bitmapPerPhoto, dataBytes(grainy));
    std::printf("  bitmaps a shown grid keeps:       %9zu (%.1f MB at the reference's size)\n",
                ItemGridTable::kKeptPictures, double(ItemGridTable::kKeptPictures) * bitmapPerPhoto / 1048576.0);
    std::printf("time per photo\n");
    std::printf("  decode to a thumbnail (reference): %8.1f us\n", decodeUs);
    std::printf("  compress it:                       %8.1f us  ratio %.3f\n", packUs, packUs / decodeUs);
    std::printf("time per drawn cell\n");
    std::printf("  bitmap from the image (reference): %8.1f us\n", fromImageUs);
    std::printf("  bitmap from the compressed bytes:  %8.1f us  ratio %.2f\n", fromPackedUs, fromPackedUs / fromImageUs);
    testsupport::StopToolkit();
    return 0;
}
