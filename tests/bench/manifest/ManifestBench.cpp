// manifest_bench [RECORDS] [FOLDER]: builds a backup whose "Manifest.mbdb"
// holds RECORDS records (default 300000), then times ListBackups on it
// against a floor that only reads the file and hashes every domain-path
// pair, and reports memory per record against the texts it holds.
#include "Discovery.h"
#include "Locator.h"
#include "Mbdb.h"

#include "BackupBuilder.h"
#include "BenchFigures.h"

#include <gcrypt.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

// Domains and paths shaped like a real device's: many apps, deep cache paths.
std::vector<sample::FileEntry> MakeEntries(int count)
{
    std::vector<sample::FileEntry> entries;
    entries.reserve(count);
    const char *domains[] = {"HomeDomain", "MediaDomain", "CameraRollDomain", "KeychainDomain"};
    char buffer[256];
    for (int i = 0; i < count; ++i) {
        sample::FileEntry e;
        switch (i % 5) {
        case 0:
            std::snprintf(buffer, sizeof buffer, "AppDomain-com.example.app%03d", i % 700);
            e.domain = buffer;
            std::snprintf(buffer, sizeof buffer, "Library/Caches/com.example.app%03d/fsCachedData/%08X-%04X-%04X",
                          i % 700, i * 2654435761u, i & 0xFFFF, (i >> 3) & 0xFFFF);
            break;
        case 1:
            e.domain = domains[1];
            std::snprintf(buffer, sizeof buffer, "Media/DCIM/%03dAPPLE/IMG_%04d.JPG", 100 + i / 9999 % 900, i % 9999);
            break;
        case 2:
            e.domain = domains[2];
            std::snprintf(buffer, sizeof buffer, "Media/PhotoData/Thumbnails/V2/DCIM/100APPLE/IMG_%06d.JPG/5005.JPG", i);
            break;
        default:
            e.domain = domains[i % 4 == 3 ? 0 : 3];
            std::snprintf(buffer, sizeof buffer, "Library/Preferences/com.apple.setting%06d.plist", i);
            break;
        }
        e.path = buffer;
        e.writeStoredFile = false;
        e.dataHash = std::string("\x9b\x1d\x27\x44\x05\x11\xfe\x80\x8a\x61\x3c\x1e\x2a\x50\x31\x9f\x47\x0e\x11\x22", 20);
        e.fileLength = 4096 + i % 10000;
        if (i % 10 == 0)
            e.properties = {{"com.apple.assetsd.UUID", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"}};
        entries.push_back(std::move(e));
    }
    return entries;
}

// The floor: read the whole file, walk the frames, hash each domain-path pair.
size_t Floor(const std::string &file)
{
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f)
        return 0;
    // Read as the reader does: one buffer, not cleared first, one read.
    const size_t size = std::filesystem::file_size(file);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    const size_t got = std::fread(buffer.get(), 1, size, f);
    std::fclose(f);
    struct {
        const unsigned char *p;
        size_t n;
        const unsigned char *data() const { return p; }
        size_t size() const { return n; }
        unsigned char operator[](size_t i) const { return p[i]; }
    } bytes{buffer.get(), got};

    size_t p = 6;
    size_t hashed = 0;
    unsigned char digest[20];
    std::string joined;
    auto frame = [&](size_t &at, const unsigned char *&text) -> size_t {
        size_t n = (size_t(bytes[at]) << 8) | bytes[at + 1];
        at += 2;
        if (n == 0xFFFF)
            n = 0;
        text = bytes.data() + at;
        at += n;
        return n;
    };
    while (p + 2 <= bytes.size()) {
        const unsigned char *domain;
        const unsigned char *path;
        const unsigned char *skip;
        const size_t domainLength = frame(p, domain);
        const size_t pathLength = frame(p, path);
        frame(p, skip);
        frame(p, skip);
        frame(p, skip);
        const unsigned properties = bytes[p + 39];
        p += 40;
        for (unsigned k = 0; k < 2 * properties; ++k)
            frame(p, skip);
        joined.assign(reinterpret_cast<const char *>(domain), domainLength);
        joined.push_back('-');
        joined.append(reinterpret_cast<const char *>(path), pathLength);
        gcry_md_hash_buffer(GCRY_MD_SHA1, digest, joined.data(), joined.size());
        ++hashed;
    }
    return hashed;
}

// Bytes the allocator has handed out, small blocks and mapped ones alike.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 300000;
    std::string root = argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "restavio-manifest-bench").string();
    if (root.back() != '/')
        root += "/";
    std::filesystem::remove_all(root);

    std::printf("building a backup with %d manifest records in %s\n", count, root.c_str());
    sample::BackupBuilder builder(root + "device");
    for (auto &e : MakeEntries(count))
        builder.AddEntry(std::move(e));
    if (!builder.Write()) {
        std::fprintf(stderr, "could not write the backup\n");
        return 1;
    }
    const std::string manifestFile = builder.folder() + "Manifest.mbdb";
    std::printf("Manifest.mbdb: %.1f MB\n", std::filesystem::file_size(manifestFile) / 1e6);
    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);
    zvib::EnsureDigestReady();

    size_t textBytes = 0;  // the texts of every record as the file holds them
    for (const auto &e : builder.entries()) {
        textBytes += e.domain.size() + e.path.size() + e.linkTarget.size() + e.encryptionKey.size()
                     + (e.dataHash ? e.dataHash->size() : 20);
        for (const auto &property : e.properties)
            textBytes += property.first.size() + property.second.size();
    }

    const int runs = 7;
    std::vector<double> listTimes;
    std::vector<double> floorTimes;
    double buildTime = 0;
    double walkTime = 0;
    size_t listedBytes = 0;
    size_t builtBytes = 0;
    for (int run = 0; run < runs; ++run) {
        // Alternate, so that both see the same cache and machine load.
        auto start = Clock::now();
        const size_t hashed = Floor(manifestFile);
        floorTimes.push_back(Seconds(start));

        const size_t before = HeapInUse();
        start = Clock::now();
        BackupEntry *list = zvib::ListBackups();
        listTimes.push_back(Seconds(start));
        const size_t listed = HeapInUse();
        if (!list || list->manifest->recordCount() != size_t(count) || hashed != size_t(count)) {
            std::fprintf(stderr, "wrong result: %zu hashed\n", hashed);
            return 1;
        }
        if (run == 0) {
            // What the kinds pay later: a walk over the paths, or the full
            // list of record objects.
            start = Clock::now();
            size_t walked = 0;
            list->manifest->ForEachPath([&](size_t, std::string_view, std::string_view path) {
                walked += path.size();
            });
            walkTime = Seconds(start);
            if (walked == 0)
                return 1;
            start = Clock::now();
            const size_t built = list->manifest->records().size();
            buildTime = Seconds(start);
            builtBytes = (HeapInUse() - before) / built;
            listedBytes = (listed - before) / count;
        }
        zvib::FreeBackupList(list);
    }

    const double listMedian = Median(listTimes);
    const double floorMedian = Median(floorTimes);
    const double listBest = *std::min_element(listTimes.begin(), listTimes.end());
    const double floorBest = *std::min_element(floorTimes.begin(), floorTimes.end());
    const double texts = double(textBytes) / count;
    std::printf("ListBackups:               median %.3f s, best %.3f s (%d runs)\n", listMedian, listBest, runs);
    std::printf("floor (read + SHA-1 each): median %.3f s, best %.3f s\n", floorMedian, floorBest);
    std::printf("ratio ListBackups / floor: median %.2f, best %.2f (target at most 1.5)\n",
                listMedian / floorMedian, listBest / floorBest);
    std::printf("memory per record after ListBackups: %zu bytes = texts %.1f + %.1f\n", listedBytes, texts,
                double(listedBytes) - texts);
    std::printf("walking every path without building records: %.3f s\n", walkTime);
    std::printf("first records() call builds the objects: %.3f s, then %zu bytes per record\n", buildTime,
                builtBytes);
    std::filesystem::remove_all(root);
    return 0;
}
