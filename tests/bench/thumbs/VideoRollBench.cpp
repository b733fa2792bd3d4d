// Prints the peak memory of the camera roll's thumbnails for a backup whose
// roll holds large videos beside photos, against the same backup without
// the videos, measured in the same run. Both backups are built by the sample
// builder (the videos are sparse files: large in the manifest and on paper,
// nothing on the disk), listed and extracted through the library, made into
// the program's items and drawn by the program's thumbnail task.
//
// Each measurement runs in a child process of its own, so that neither the
// other's freed memory nor its high-water mark counts; the peak is the
// child's resident high-water mark over what it held before the task (the
// mark reset through /proc/self/clear_refs). The two are run in alternating
// order and the medians printed.
//
// usage: bench_videoroll [VIDEOS=4] [GIGABYTES_EACH=1.5] [PAIRS=3]
#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "CategoryParts.h"
#include "DeviceDatabases.h"
#include "Images.h"
#include "ItemModel.h"
#include "Tasks.h"
#include "TestFiles.h"
#include "ZV_IB.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 8;

// A backup of `videos` sparse videos of `bytes` each and kPhotos 12 MP JPEGs
// in its camera roll, alone below `root`.
bool BuildRoll(const std::string &root, int videos, uint64_t bytes, const std::string &jpeg)
{
    sample::BackupBuilder builder(root + "/roll-device");
    std::string rows;
    std::vector<std::string> videoPaths;
    for (int i = 0; i < videos + kPhotos; ++i) {
        const bool video = i < videos;
        const std::string name = (video ? "IMG_" + std::to_string(9000 + i) + ".MOV"
                                        : "IMG_" + std::to_string(i) + ".JPG");
        sample::FileEntry file;
        file.domain = "CameraRollDomain";
        file.path = "Media/DCIM/100APPLE/" + name;
        if (video) {
            file.contents = std::string("\0\0\0\x14"
                                        "ftypqt  \0\0\0\0qt  ",
                                        20);
            file.fileLength = bytes;
            videoPaths.push_back(builder.folder() + sample::StoredNameOf(file.domain, file.path));
        } else {
            file.contents = jpeg;
        }
        builder.AddEntry(file);
        rows += (rows.empty() ? "" : ",") + std::string("(") + std::to_string(i + 1) + ", 'DCIM/100APPLE', '" + name +
            "')";
    }
    const bool written = builder.AddDatabase(sample::kPhotosDb.domain, sample::kPhotosDb.path,
                                             [&](sqlite3 *db) {
                                                 sample::CreatePhotosTables(db);
                                                 sample::Exec(db,
                                                              "INSERT INTO ZGENERICASSET (Z_PK, ZDIRECTORY, "
                                                              "ZFILENAME) VALUES " +
                                                                  rows + ";");
                                             }) &&
        builder.Write();
    if (!written)
        return false;
    std::error_code error;
    for (const std::string &path : videoPaths) {
        fs::resize_file(path, bytes, error);
        if (error)
            return false;
    }
    return true;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// In this process: lists the backup below `root`, makes the camera roll's
// items and draws their thumbnails; gives the peak growth in kB, -1 on failure.
long ThumbnailPeakKb(const std::string &root, int *items)
{
    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);
    DataRecoveryService *service = CreateDataRecoveryService();
    BackupEntry *list = service ? service->ListBackups() : nullptr;
    if (!list)
        return -1;
    plist_t records = service->ExtractKind(list, KindCameraRoll);
    auto *roll = new ItemList;
    for (uint32_t i = 0; records && i < plist_array_get_size(records); ++i)
        roll->push_back(MakePhoto(plist_array_get_item(records, i)));
    if (records)
        plist_free(records);
    *items = int(roll->size());

    Device device;
    device.entry = list;
    wxEvtHandler sink;
    auto *record = new TaskRecord;
    record->device = &device;
    record->sink = &sink;
    record->items = roll;
    const long before = bench::StatusKilobytes("VmRSS:");
    ResetPeak();
    RunThumbnailTask(record);
    const long peak = bench::StatusKilobytes("VmHWM:") - before;
    sink.DeletePendingEvents();
    DeleteItemList(roll);
    service->FreeBackupList(list);
    FreeiDeviceBackupService(service);
    return peak;
}

// ThumbnailPeakKb in a child process.
long MeasureInChild(const std::string &root, int *items)
{
    long figures[2] = {-1, 0};
    const bool ok = bench::FiguresFromChild(figures, 2, [&](long *mine) {
        int count = 0;
        mine[0] = ThumbnailPeakKb(root, &count);
        mine[1] = count;
    });
    *items = int(figures[1]);
    return ok ? figures[0] : -1;
}

long Median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    const int videos = argc > 1 ? std::atoi(argv[1]) : 4;
    const double gigabytes = argc > 2 ? std::atof(argv[2]) : 1.5;
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    wxInitializer toolkit;
    wxInitAllImageHandlers();

    testsupport::TempFolder withVideos("bench-videoroll"), photosOnly("bench-videoroll");
    const std::string jpeg = sample::MakeJpeg(4000, 3000, 7);
    const uint64_t bytes = uint64_t(gigabytes * 1e9);
    if (!BuildRoll(withVideos.dir(), videos, bytes, jpeg) || !BuildRoll(photosOnly.dir(), 0, bytes, jpeg)) {
        std::fprintf(stderr, "bench_videoroll: cannot build the sample backups\n");
        return 1;
    }

    std::vector<long> reference, measured;
    int referenceItems = 0, measuredItems = 0;
    for (int i = 0; i < pairs; ++i) {
        // Alternating order, so neither always runs on a warmer machine.
        if (i % 2 == 0) {
            reference.push_back(MeasureInChild(photosOnly.dir(), &referenceItems));
            measured.push_back(MeasureInChild(withVideos.dir(), &measuredItems));
        } else {
            measured.push_back(MeasureInChild(withVideos.dir(), &measuredItems));
            reference.push_back(MeasureInChild(photosOnly.dir(), &referenceItems));
        }
    }
    const long ref = Median(reference), with = Median(measured);
    if (ref <= 0 || with <= 0 || referenceItems != kPhotos || measuredItems != kPhotos + videos) {
        std::fprintf(stderr, "bench_videoroll: a measurement failed (%d and %d items)\n", referenceItems, measuredItems);
        return 1;
    }
    std::printf("camera roll thumbnails: %d photos of %.1f MB, with and without %d videos of %.1f GB "
                "(medians of %d runs each, own process per run)\n",
                kPhotos, jpeg.size() / 1e6, videos, gigabytes, pairs);
    std::printf("  peak memory, photos only (reference): %8.1f MB\n", ref / 1024.0);
    std::printf("  peak memory, with the videos:         %8.1f MB\n", with / 1024.0);
    std::printf("  ratio:                                %8.2f\n", double(with) / double(ref));
    std::printf("  videos on paper:                      %8.1f MB (what whole reads would take)\n",
                videos * gigabytes * 1e3);
    return 0;
}
