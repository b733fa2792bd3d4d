// Prints the peak memory of the thumbnail task over a camera roll of large
// videos beside a few photos, against the same roll with the photos only,
// measured in the same run. The videos are sparse files: large on paper,
// nothing on the disk, so the run needs no free space for them.
//
// usage: bench_videoroll [VIDEOS=4] [GIGABYTES_EACH=1.5]
#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "DeviceDatabases.h"
#include "Images.h"
#include "Tasks.h"

#include <wx/event.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

// The camera roll's items as the program makes them, thumbnails drawn by
// the task (whose batches are not delivered: no window thread here).
long PeakGrowthKb(const std::string &folder, int videos, int photos)
{
    auto *items = new ItemList;
    for (int i = 0; i < videos + photos; ++i) {
        const bool video = i < videos;
        const std::string path = folder + (video ? "MOV_" : "IMG_") + std::to_string(i) + (video ? ".MOV" : ".JPG");
        auto *photo = new Photo;
        photo->path = wxString::FromUTF8(path.c_str());
        items->push_back(photo);
    }
    const long before = bench::StatusKilobytes("VmHWM:");
    wxEvtHandler sink;
    auto *record = new TaskRecord;
    record->sink = &sink;
    record->items = items;
    RunThumbnailTask(record);
    sink.DeletePendingEvents();
    DeleteItemList(items);
    return bench::StatusKilobytes("VmHWM:") - before;
}

}  // namespace

int main(int argc, char **argv)
{
    const int videos = argc > 1 ? std::atoi(argv[1]) : 4;
    const double gigabytes = argc > 2 ? std::atof(argv[2]) : 1.5;
    wxInitializer toolkit;
    wxInitAllImageHandlers();

    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "bench-videoroll-XXXXXX").string();
    const std::string dir = std::string(mkdtemp(pattern.data())) + "/";
    const int photos = 8;
    const std::string jpeg = sample::MakeJpeg(4000, 3000, 7);
    for (int i = videos; i < videos + photos; ++i)
        sample::WriteFileBytes(dir + "IMG_" + std::to_string(i) + ".JPG", jpeg);
    for (int i = 0; i < videos; ++i) {
        const std::string path = dir + "MOV_" + std::to_string(i) + ".MOV";
        sample::WriteFileBytes(path,
                               std::string("\0\0\0\x14"
                                           "ftypqt  \0\0\0\0qt  ",
                                           20));
        fs::resize_file(path, uintmax_t(gigabytes * 1e9));
    }

    // Photos alone first: the high-water mark only grows, so the roll with
    // videos is measured from where the photos left it.
    const Clock::time_point start = Clock::now();
    const long photosOnly = PeakGrowthKb(dir, 0, photos);
    const long withVideos = PeakGrowthKb(dir, videos, photos);
    std::printf("camera roll: %d photos (%.1f MB each) and %d videos of %.1f GB\n", photos, jpeg.size() / 1e6, videos,
                gigabytes);
    std::printf("  peak memory growth, photos only:   %8.1f MB\n", photosOnly / 1024.0);
    std::printf("  peak memory growth, with videos:   %8.1f MB more\n", withVideos / 1024.0);
    std::printf("  videos on paper:                   %8.1f MB (what whole reads would take)\n",
                videos * gigabytes * 1e3);
    std::printf("  whole run: %.2f s\n", Seconds(start));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
