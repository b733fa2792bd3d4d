// Prints the throughput of the media export's copy routine against `cp` on
// the same generated media files (photos and videos, 1 GiB in all).
//
// usage: bench_copy [MiB=1024] [FOLDER=temporary folder]
#include "MediaExport.h"
#include "BenchFigures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

bool WriteRandom(const std::string &path, size_t size, std::mt19937_64 &rng)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<uint64_t> block(1 << 17);  // 1 MiB
    size_t left = size;
    bool ok = true;
    while (left > 0 && ok) {
        for (uint64_t &v : block)
            v = rng();
        const size_t n = std::min(left, block.size() * sizeof(uint64_t));
        ok = std::fwrite(block.data(), 1, n, f) == n;
        left -= n;
    }
    return std::fclose(f) == 0 && ok;
}

void Reset(const std::string &dir)
{
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    std::system("sync");
}

}  // namespace

int main(int argc, char **argv)
{
    const size_t totalMiB = argc > 1 ? size_t(std::atoll(argv[1])) : 1024;
    std::string base = argc > 2 ? std::string(argv[2]) : fs::temp_directory_path().string();
    std::string pattern = base + "/bench-copy-XXXXXX";
    const std::string dir = mkdtemp(pattern.data());
    const std::string src = dir + "/backup", ours = dir + "/ours", cp = dir + "/cp";
    fs::create_directories(src);

    // A quarter in four videos, the rest as 4 MiB photos.
    std::mt19937_64 rng(42);
    std::vector<std::pair<std::string, std::string>> files;  // stored file, export name
    const size_t videoMiB = totalMiB / 16;
    size_t made = 0;
    for (int v = 0; v < 4 && videoMiB > 0; ++v, made += videoMiB)
        files.emplace_back(src + "/video" + std::to_string(v), "IMG_" + std::to_string(5000 + v) + ".MOV");
    for (int p = 0; made + 4 <= totalMiB; ++p, made += 4)
        files.emplace_back(src + "/photo" + std::to_string(p), "IMG_" + std::to_string(1000 + p) + ".JPG");
    std::printf("generating %zu files, %zu MiB, in %s\n", files.size(), made, dir.c_str());
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t size = (i < 4 && videoMiB > 0 ? videoMiB : 4) << 20;
        if (!WriteRandom(files[i].first, size, rng)) {
            std::fprintf(stderr, "could not write %s\n", files[i].first.c_str());
            return 1;
        }
    }
    std::system("sync");

    // Each round copies everything once with cp (one process for all files)
    // and once with our routine; "with sync" adds the flush that puts the
    // bytes on the disk, which is what bounds a real export.
    double bestOurs = 1e9, bestCp = 1e9, bestOursFlushed = 1e9, bestCpFlushed = 1e9;
    std::string cpCommand = "cp";
    for (const auto &f : files)
        cpCommand += " '" + f.first + "'";
    cpCommand += " '" + cp + "/'";
    for (int round = 0; round < 3; ++round) {
        Reset(cp);
        auto start = Clock::now();
        if (std::system(cpCommand.c_str()) != 0)
            std::fprintf(stderr, "cp failed\n");
        bestCp = std::min(bestCp, Seconds(start));
        std::system("sync");
        bestCpFlushed = std::min(bestCpFlushed, Seconds(start));

        Reset(ours);
        start = Clock::now();
        for (const auto &f : files)
            if (CopyBackupFile(ours + "/" + f.second, f.first) != 0)
                std::fprintf(stderr, "copy failed: %s\n", f.first.c_str());
        bestOurs = std::min(bestOurs, Seconds(start));
        std::system("sync");
        bestOursFlushed = std::min(bestOursFlushed, Seconds(start));
    }

    const double mib = double(made);
    std::printf("copy of %zu MiB in %zu files, best of 3 rounds\n", made, files.size());
    std::printf("  ours (CopyBackupFile):   %7.3f s %8.1f MiB/s   with sync %7.3f s %8.1f MiB/s\n", bestOurs,
                mib / bestOurs, bestOursFlushed, mib / bestOursFlushed);
    std::printf("  cp (one run, all files): %7.3f s %8.1f MiB/s   with sync %7.3f s %8.1f MiB/s\n", bestCp,
                mib / bestCp, bestCpFlushed, mib / bestCpFlushed);
    std::printf("  ours / cp throughput: %.2f (page cache), %.2f (with sync)\n", bestCp / bestOurs,
                bestCpFlushed / bestOursFlushed);

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
