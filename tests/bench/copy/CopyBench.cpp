// Prints the throughput of the media export's copy routine against `cp` on
// the same generated media files (photos and videos, 1 GiB in all), as the
// medians of paired rounds that start from the same page-cache state.
//
// usage: bench_copy [MiB=1024] [FOLDER=temporary folder]
#include "OutputFile.h"
#include "BenchFigures.h"

#include <algorithm>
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

// Reads every source whole, so that each copy starts from cached sources.
void WarmSources(const std::vector<std::pair<std::string, std::string>> &files)
{
    std::vector<char> buffer(1 << 20);
    for (const auto &f : files) {
        FILE *in = std::fopen(f.first.c_str(), "rb");
        if (!in)
            continue;
        while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
        }
        std::fclose(in);
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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

    // Paired rounds: cp (one process for all files) and our routine back to
    // back, the order swapped every round. Before each copy the previous
    // copies are removed and flushed and every source is read whole, so
    // both start with the same page cache: sources cached, nothing dirty.
    // "With sync" adds the flush that puts the bytes on the disk, which is
    // what bounds a real export.
    std::string cpCommand = "cp";
    for (const auto &f : files)
        cpCommand += " '" + f.first + "'";
    cpCommand += " '" + cp + "/'";
    auto prepare = [&] {
        Reset(ours);
        Reset(cp);
        WarmSources(files);
    };
    struct Timing {
        double copied, flushed;
    };
    auto runCp = [&] {
        prepare();
        const auto start = Clock::now();
        if (std::system(cpCommand.c_str()) != 0)
            std::fprintf(stderr, "cp failed\n");
        const double copied = Seconds(start);
        std::system("sync");
        return Timing{copied, Seconds(start)};
    };
    auto runOurs = [&] {
        prepare();
        const auto start = Clock::now();
        for (const auto &f : files) {
            OutputFile out;
            if (!(out.Open(ours) && out.CopyFrom(f.first) && out.Commit(f.second)))
                std::fprintf(stderr, "copy failed: %s\n", f.first.c_str());
        }
        const double copied = Seconds(start);
        std::system("sync");
        return Timing{copied, Seconds(start)};
    };
    const int rounds = 7;
    std::vector<double> oursT, cpT, oursF, cpF, ratio, ratioFlushed;
    for (int round = 0; round < rounds; ++round) {
        Timing a, b;
        if (round % 2 == 0) {
            a = runCp();
            b = runOurs();
        } else {
            b = runOurs();
            a = runCp();
        }
        cpT.push_back(a.copied);
        cpF.push_back(a.flushed);
        oursT.push_back(b.copied);
        oursF.push_back(b.flushed);
        ratio.push_back(a.copied / b.copied);
        ratioFlushed.push_back(a.flushed / b.flushed);
    }

    const double mib = double(made);
    std::printf("copy of %zu MiB in %zu files, medians of %d paired rounds\n", made, files.size(), rounds);
    std::printf("  ours (OutputFile):       %7.3f s %8.1f MiB/s   with sync %7.3f s %8.1f MiB/s\n", Median(oursT),
                mib / Median(oursT), Median(oursF), mib / Median(oursF));
    std::printf("  cp (one run, all files): %7.3f s %8.1f MiB/s   with sync %7.3f s %8.1f MiB/s\n", Median(cpT),
                mib / Median(cpT), Median(cpF), mib / Median(cpF));
    std::printf("  ours / cp throughput: %.2f (page cache, range %.2f to %.2f), %.2f (with sync)\n", Median(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
                Median(ratioFlushed));

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
