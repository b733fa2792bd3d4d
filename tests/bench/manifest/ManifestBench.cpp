// manifest_bench [--records N] [--format mbdb|db|both] [--runs N] [--keep FOLDER]
//
// Lists a generated backup whose manifest holds N records (default 300000)
// the way the program does (ListBackups), in a fresh process each time, and
// measures in the same run the reference for that manifest:
//   Manifest.mbdb: read the file and SHA-1 every domain-path pair;
//   Manifest.db:   the sqlite3 shell reading the columns listing reads.
// Runs are paired (reference and listing back to back, the order swapped
// every pair, page cache warmed first) and the medians are reported with the
// ratio and each side's peak memory.
#include "Discovery.h"
#include "Locator.h"
#include "Mbdb.h"

#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "DeviceContent.h"

#include <fcntl.h>
#include <gcrypt.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

using bench::Clock;
using bench::Seconds;

// Seconds and peak memory of one child process.
struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

Run Spawn(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    const auto start = Clock::now();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = Seconds(start);
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The listing process: what the program does to show the backup list.
int ListOnly(const char *root, long expected)
{
    setenv("RESTAVIO_BACKUP_ROOT", root, 1);
    BackupEntry *list = zvib::ListBackups();
    const bool ok = list && list->manifest && long(list->manifest->recordCount()) == expected;
    if (!ok)
        std::fprintf(stderr, "listing found %zu records, not %ld\n",
                     list && list->manifest ? list->manifest->recordCount() : 0, expected);
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);  // the program keeps the list; its teardown is not listing
}

// The older manifest's reference: read the whole file, walk the frames, hash
// each domain-path pair.
int FloorOnly(const char *file)
{
    FILE *f = std::fopen(file, "rb");
    if (!f)
        return 1;
    const size_t size = std::filesystem::file_size(file);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    const size_t got = std::fread(bytes.get(), 1, size, f);
    std::fclose(f);
    gcry_check_version(nullptr);
    size_t p = 6;
    unsigned char digest[20];
    std::string joined;
    auto frame = [&](size_t &at, const unsigned char *&text) -> size_t {
        size_t n = (size_t(bytes[at]) << 8) | bytes[at + 1];
        at += 2;
        if (n == 0xFFFF)
            n = 0;
        text = bytes.get() + at;
        at += n;
        return n;
    };
    size_t hashed = 0;
    while (p + 2 <= got) {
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
    std::printf("%zu\n", hashed);
    return hashed ? 0 : 1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long Largest(const std::vector<long> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Writes a backup of `records` padding entries in the given format.
bool Build(const std::string &folder, long records, bool db)
{
    sample::BackupBuilder builder(folder);
    if (db)
        builder.format = sample::BackupBuilder::ManifestFormat::Db;
    sample::PadManifest(builder, records);
    return builder.Write();
}

void Measure(const std::string &self, const std::string &root, long records, bool db, int runs)
{
    const std::string folder = root + (db ? "db/" : "mbdb/");
    const std::string device = folder + "0123456789abcdef0123456789abcdef01234567/";
    // Written by a child: a process started from this one inherits its
    // high-water mark of memory, which must stay small to measure theirs.
    const auto start = Clock::now();
    if (!Spawn({self, "--build-only", device, std::to_string(records), db ? "db" : "mbdb"}).ok) {
        std::fprintf(stderr, "could not write the backup\n");
        std::exit(1);
    }
    const std::string manifest = device + (db ? "Manifest.db" : "Manifest.mbdb");
    std::printf("\n%s with %ld records (%.1f MB), written in %.1f s\n", db ? "Manifest.db" : "Manifest.mbdb", records,
                std::filesystem::file_size(manifest) / 1e6, Seconds(start));

    const std::vector<std::string> ours = {self, "--list-only", folder, std::to_string(records)};
    // The reference reads what listing reads: for Manifest.db the stored
    // name, domain, path and flags of every row in row order.
    const std::vector<std::string> reference = db
        ? std::vector<std::string>{"sqlite3", "-batch", "-readonly", "file:" + manifest + "?immutable=1",
                                   "select fileID, domain, relativePath, flags, rowid from Files order by rowid;"}
        : std::vector<std::string>{self, "--floor-only", manifest};
    // Warm the page cache for both before anything is timed.
    if (!Spawn(reference).ok || !Spawn(ours).ok) {
        std::fprintf(stderr, "a warm-up run failed\n");
        std::exit(1);
    }
    std::vector<double> oursSeconds, referenceSeconds, ratios;
    std::vector<long> oursPeak, referencePeak;
    for (int run = 0; run < runs; ++run) {
        Run a, b;
        if (run % 2 == 0) {
            a = Spawn(reference);
            b = Spawn(ours);
        } else {
            b = Spawn(ours);
            a = Spawn(reference);
        }
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a run failed\n");
            std::exit(1);
        }
        referenceSeconds.push_back(a.seconds);
        oursSeconds.push_back(b.seconds);
        ratios.push_back(b.seconds / a.seconds);
        referencePeak.push_back(a.peakKb);
        oursPeak.push_back(b.peakKb);
    }
    std::printf("  ListBackups (whole process):  median %.3f s, peak %.0f MB\n", Median(oursSeconds),
                Largest(oursPeak) / 1024.0);
    std::printf("  reference (%s): median %.3f s, peak %.0f MB\n",
                db ? "sqlite3 shell, same columns " : "read + SHA-1 of each pair", Median(referenceSeconds),
                Largest(referencePeak) / 1024.0);
    std::printf("  ratio, median of %d paired runs: %.2f (range %.2f to %.2f)\n", runs, Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--list-only") == 0)
        return ListOnly(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--floor-only") == 0)
        return FloorOnly(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--build-only") == 0)
        return Build(argv[2], std::atol(argv[3]), std::strcmp(argv[4], "db") == 0) ? 0 : 1;

    long records = 300000;
    std::string format = "both";
    int runs = 7;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--records") == 0 && value)
            records = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--format") == 0 && value)
            format = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && value)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--keep") == 0 && value)
            root = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: manifest_bench [--records N] [--format mbdb|db|both] [--runs N] "
                         "[--keep FOLDER]\n");
            return 2;
        }
    }
    const bool keep = !root.empty();
    if (!keep) {
        std::string pattern = (std::filesystem::temp_directory_path() / "manifest-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return 1;
        root = pattern;
    }
    if (root.back() != '/')
        root += '/';
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (format == "mbdb" || format == "both")
        Measure(self, root, records, false, runs);
    if (format == "db" || format == "both")
        Measure(self, root, records, true, runs);
    if (!keep)
        std::filesystem::remove_all(root);
    return 0;
}
