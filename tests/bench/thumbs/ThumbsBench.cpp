// Prints how long thumbnails of large camera JPEGs take: our routine, a full
// decode followed by a scale, and ImageMagick's `convert -thumbnail`, all in
// the same run over the same files.
//
// usage: bench_thumbs [COUNT=500] [WIDTH=4000] [HEIGHT=3000] [--no-magick]
#include "Tasks.h"
#include "Thumbnail.h"
#include "BenchFigures.h"

#include <turbojpeg.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

// Photo-like content: smooth light, coloured regions and sensor noise, so the
// files have the size and entropy of 12-megapixel phone pictures (2 to 3 MB).
std::vector<unsigned char> Scene(int w, int h, uint32_t seed)
{
    // Widened to size_t before multiplying, so the byte count is not computed in int.
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    // The generator is seeded from the argument alone, so the same seed and size give the same
    // picture on every run with the same standard library.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    const int cx = int(rng() % uint32_t(w)), cy = int(rng() % uint32_t(h));
    const int tint = int(rng() % 60);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distances are divided by 16 before squaring to keep the fall-off gentle. In a
            // 4000x3000 scene lit from corner (0, 0), the far corner has dx = 249 and dy = 187, so
            // light drops from 200 to 200 - 96970 / 600 = 39.
            const int dx = (x - cx) / 16, dy = (y - cy) / 16;
            const int light = 200 - (dx * dx + dy * dy) / 600;
            // Tiles of 97x131 pixels step through five levels, 0 to 72. Pixel (200, 300) is in
            // column 2, row 2, which gives 4 * 18 = 72.
            const int band = ((x / 97 + y / 131) % 5) * 18;
            unsigned char *p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // One noise value serves all three channels, so the grain changes brightness rather
            // than hue.
            const int n = noise(rng);
            // Clamping has to come before the cast: light 39 with band 72 gives -33, which would
            // wrap to a bright 223 instead of 0.
            p[0] = (unsigned char)std::clamp(light - band + tint + n, 0, 255);
            p[1] = (unsigned char)std::clamp(light - band / 2 + n, 0, 255);
            p[2] = (unsigned char)std::clamp(light / 2 + band + n, 0, 255);
        }
    return rgb;
}

// Encodes tightly packed RGB rows at quality 90 with 4:2:0 chroma and writes the result to path.
// Returns false when encoding, opening or writing fails.
bool WriteJpeg(const std::string &path, const std::vector<unsigned char> &rgb, int w, int h)
{
    tjhandle tj = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // With out null, the library allocates the output buffer itself, which is why it is released
    // with tjFree and not free.
    const bool ok = tjCompress2(tj, rgb.data(), w, w * 3, h, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0) == 0;
    tjDestroy(tj);
    if (!ok)
        return false;
    FILE *f = std::fopen(path.c_str(), "wb");
    // A short count from fwrite, as on a full disk, is a failure just like a file that does not
    // open. The buffer is freed in either case.
    const bool written = f && std::fwrite(out, 1, size, f) == size;
    if (f)
        std::fclose(f);
    tjFree(out);
    return written;
}

}  // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    const int width = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int height = argc > 3 ? std::atoi(argv[3]) : 3000;
    // The switch is recognised only as the fourth argument, so count, width and height must be
    // given before it.
    const bool magickRun = !(argc > 4 && std::string(argv[4]) == "--no-magick");
    wxInitializer toolkit;
    // The full-decode pass loads through wxImage, which needs the JPEG handler registered.
    wxInitAllImageHandlers();

    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string.
    std::string pattern = (fs::temp_directory_path() / "bench-thumbs-XXXXXX").string();
    const std::string dir = mkdtemp(pattern.data());
    std::printf("generating %d JPEGs of %dx%d in %s\n", count, width, height, dir.c_str());
    std::vector<std::string> files;
    uintmax_t bytes = 0;
    // A handful of scenes, each written under several names with a different
    // quality, so every file is distinct without encoding 500 scenes.
    std::vector<std::vector<unsigned char>> scenes;
    // At the default size each scene takes 36 MB, so the eight hold 288 MB until they are cleared
    // after writing.
    for (int s = 0; s < 8; ++s)
        scenes.push_back(Scene(width, height, uint32_t(s + 1)));
    for (int i = 0; i < count; ++i) {
        const std::string path = dir + "/IMG_" + std::to_string(1000 + i) + ".JPG";
        auto &scene = scenes[size_t(i) % scenes.size()];
        // Changes the red byte of pixel i in the top row. The change stays in the scene: file 9
        // uses scene 1 again and carries the change made for file 1 as well as its own.
        scene[size_t(i) * 3 % scene.size()] ^= 0x55;  // distinct bytes per file
        if (!WriteJpeg(path, scene, width, height)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
        bytes += fs::file_size(path);
        files.push_back(path);
    }
    scenes.clear();
    std::printf("average file size: %.2f MB\n", double(bytes) / count / 1e6);

    // Warm the page cache equally for all three.
    for (const std::string &f : files)
        (void)MakeThumbnailImage(wxString::FromUTF8(f.c_str()));

    Clock::time_point start = Clock::now();
    int made = 0;
    // Adds 1 for each usable thumbnail. The total is printed beside the file count, so failed
    // pictures show up.
    for (const std::string &f : files)
        made += MakeThumbnailImage(wxString::FromUTF8(f.c_str())).IsOk();
    const double ours = Seconds(start);

    // The thumbnail task over the same list, with its helper decoders. Its
    // batches are not delivered: no window thread here.
    auto *photos = new ItemList;
    for (const std::string &f : files) {
        auto *photo = new Photo;
        photo->path = wxString::FromUTF8(f.c_str());
        photo->storedPath = f;
        photos->push_back(photo);
    }
    double task = 0;
    {
        // The sink must outlive the run, because the task's events are addressed to it.
        wxEvtHandler sink;
        auto *record = new TaskRecord;
        record->sink = &sink;
        record->items = photos;
        start = Clock::now();
        RunThumbnailTask(record);
        task = Seconds(start);
        // Drops the queued batches while the sink still exists. The clock has been read by now, so
        // this is not counted.
        sink.DeletePendingEvents();
    }
    // The list was only lent to the record, so it is freed here, after the run.
    DeleteItemList(photos);

    // The reference of the task: the same routine on one thread per core,
    // measured right after it.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    start = Clock::now();
    {
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < cores; ++t)
            pool.emplace_back([&] {
                // fetch_add hands each index to exactly one thread, so a thread that gets quick
                // files simply takes more of them. Each thread stops at its first index past the
                // end: with 500 files and 8 threads, next finishes at 508.
                for (size_t i; (i = next.fetch_add(1)) < files.size();)
                    (void)MakeThumbnailImage(wxString::FromUTF8(files[i].c_str()));
            });
        // The joins belong to the measured time, and they must finish before next and pool go out
        // of scope.
        for (std::thread &t : pool)
            t.join();
    }
    const double everyCore = Seconds(start);

    start = Clock::now();
    for (const std::string &f : files) {
        // Decodes every pixel first and then scales to the size FitThumbnail gives, one file at a
        // time on this thread.
        wxImage full(wxString::FromUTF8(f.c_str()), wxBITMAP_TYPE_JPEG);
        const ThumbSize fit = FitThumbnail(full.GetWidth(), full.GetHeight());
        full.Rescale(fit.width, fit.height, wxIMAGE_QUALITY_NORMAL);
    }
    const double fullDecode = Seconds(start);

    const std::string out = dir + "/magick-thumb.jpg";
    start = Clock::now();
    int magickFailures = 0;
    // With the switch set, the loop runs over an empty list. The time is then close to zero, and
    // the ImageMagick figures and ratios below mean nothing.
    for (const std::string &f : magickRun ? files : std::vector<std::string>()) {
        // Each picture starts a shell and a new process, so the time per photo includes that
        // start-up. The same output file is overwritten every time.
        const std::string cmd = "convert '" + f + "' -thumbnail 100x100 '" + out + "'";
        magickFailures += std::system(cmd.c_str()) != 0;
    }
    const double magick = Seconds(start);

    std::printf("thumbnails of %d files (%d made)\n", count, made);
    std::printf("  ours (DCT-scaled decode + scale): %8.2f s  %7.2f ms/photo\n", ours, ours * 1000 / count);
    std::printf("  thumbnail task, helper decoders:  %8.2f s  %7.2f ms/photo\n", task, task * 1000 / count);
    std::printf("  same routine on %u threads:       %8.2f s  %7.2f ms/photo\n", cores, everyCore,
                everyCore * 1000 / count);
    // A task time of 2.4 s against 2.0 s prints 1.20: the task took a fifth longer than the plain
    // thread pool.
    std::printf("  ratio task / every core: %.2f (1.0 means the task uses every core)\n", task / everyCore);
    std::printf("  full decode + scale (toolkit):    %8.2f s  %7.2f ms/photo\n", fullDecode, fullDecode * 1000 / count);
    std::printf("  convert -thumbnail 100x100:       %8.2f s  %7.2f ms/photo%s\n", magick, magick * 1000 / count,
                magickFailures ? "  (some runs failed)" : "");
    std::printf("  routine speed-up vs full decode: %.1fx, vs ImageMagick: %.1fx\n", fullDecode / ours, magick / ours);
    std::printf("  task speed-up vs full decode:    %.1fx, vs ImageMagick: %.1fx\n", fullDecode / task, magick / task);

    // The high-water mark covers the whole life of this process, including the generated scenes,
    // but not the convert processes.
    std::printf("  peak memory (VmHWM): %.0f MB\n", bench::StatusKilobytes("VmHWM:") / 1024.0);

    std::error_code ignored;
    // The error_code overload does not throw on a file system error, so a failed clean-up does not
    // spoil a finished run.
    fs::remove_all(dir, ignored);
    return 0;
}
