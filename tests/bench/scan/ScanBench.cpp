// Times a whole scan (ExtractKindInPieces for the eleven categories, on one
// thread per core as the program runs them; --threads 1 for one after another) of a
// large sample backup, and the floor: the sqlite3 shell running
// the same statements on the same stored files. Prints both, the ratio and
// the scan's peak memory.
//
//   bench_scan [--keep FOLDER] [--records N] [--format mbdb|db] [--threads N] [--repeat N] [NAME=N,...]
//
// Scan (in a fresh process) and floor run as --repeat pairs (default 5),
// back to back with the order swapped each pair; medians are reported.
// --format db writes the manifest as Manifest.db.
// --records pads the manifest with small entries (listed, not on disk) until
// it holds N records, as the manifests of real phones do; the counts list
// changes the generated volumes (names as make-sample-backup --large).
#include "BackupBuilder.h"
#include "DeviceContent.h"
#include "DeviceDatabases.h"
#include "ZV_IB.h"
#include "ZV_IB_Keys.h"
#include "BenchFigures.h"

#include <plist/plist.h>
#include <malloc.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using bench::Clock;
using bench::Seconds;
using bench::StatusKilobytes;

int Run(const std::vector<std::string> &args, bool quiet)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A piece of a category: its items counted (a conversation cut between
// pieces once), then freed.
void CountPiece(void *context, RecordList piece)
{
    auto *count = static_cast<uint32_t *>(context);
    const uint32_t n = plist_array_get_size(piece);
    for (uint32_t i = 0; i < n; ++i)
        *count += plist_dict_get_item(plist_array_get_item(piece, i), ZV_KEY_CHAT_CONTINUED) ? 0 : 1;
    plist_free(piece);
}

// The scan alone, in a fresh process so that its peak memory is its own.
int ScanOnly(const char *root, int threadCount)
{
    // As the program does at start-up (app/Allocator): without fast bins,
    // freeing a large tree is not followed by one long merge.
    mallopt(M_MXFAST, 0);
    setenv("RESTAVIO_BACKUP_ROOT", root, 1);
    const long baseKb = StatusKilobytes("VmRSS:");
    DataRecoveryService *service = CreateDataRecoveryService();
    auto start = Clock::now();
    BackupEntry *list = service->ListBackups();
    const double listSeconds = Seconds(start);
    if (!list) {
        std::fprintf(stderr, "no backup under %s\n", root);
        return 1;
    }
    static const char *const names[] = {"call history", "contacts",  "messages",    "attachments", "notes", "Safari",
                                        "calendar",     "reminders", "voice memos", "camera roll", "photos"};
    const int32_t order[] = {0, 4, 5, 6, 7, 1, 2, 3, 8, 9, 10};
    std::vector<double> seconds(11, 0);
    std::vector<uint32_t> counts(11, 0);
    // As the program's scan task: one thread per core takes the kinds in
    // order; the total is the wall time until the last one is done.
    start = Clock::now();
    {
        std::atomic<int> next{0};
        auto work = [&] {
            for (int i; (i = next++) < 11;) {
                const int32_t kind = order[i];
                const auto begin = Clock::now();
                // As the program reads: piece by piece, each freed as soon
                // as its items are counted (the program copies them).
                service->ExtractKindInPieces(list, kind, &CountPiece, &counts[kind]);
                if (counts[kind] >= 10000)
                    malloc_trim(0);
                seconds[kind] = Seconds(begin);
            }
        };
        std::vector<std::thread> pool;
        const unsigned threads = threadCount > 0 ? unsigned(threadCount)
                                                 : std::min(11u, std::max(1u, std::thread::hardware_concurrency()));
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back(work);
        for (std::thread &t : pool)
            t.join();
    }
    const double total = Seconds(start);
    const long peakKb = StatusKilobytes("VmHWM:");

    // What the plist library alone needs to build trees of these shapes: the
    // time of deep copies, on a second list so that nothing comes from caches.
    BackupEntry *second = service->ListBackups();
    double trees = 0;
    for (int32_t kind : order) {
        plist_t items = second ? service->ExtractKind(second, kind) : nullptr;
        start = Clock::now();
        plist_t copy = items ? plist_copy(items) : nullptr;
        const double t = Seconds(start);
        trees += t;
        plist_free(copy);
        plist_free(items);
        std::printf("  %-13s %8u items %9.3f s   (a copy of its tree: %.3f s)\n", names[kind], counts[kind],
                    seconds[kind], t);
    }
    service->FreeBackupList(second);
    std::printf("scan-total %.6f\n", total);
    std::printf("tree-total %.6f\n", trees);
    std::printf("list-backups %.6f\n", listSeconds);
    std::printf("rss-before-kb %ld\npeak-kb %ld\n", baseKb, peakKb);
    service->FreeBackupList(list);
    FreeiDeviceBackupService(service);
    return 0;
}

struct ScanReport {
    double scan = 0, list = 0, trees = 0;
    long peakKb = 0, baseKb = 0;
    std::vector<std::string> kindLines;
};

ScanReport ReadReport(const std::string &file)
{
    ScanReport r;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("scan-total ", 0) == 0)
            r.scan = std::atof(line.c_str() + 11);
        else if (line.rfind("peak-kb ", 0) == 0)
            r.peakKb = std::atol(line.c_str() + 8);
        else if (line.rfind("rss-before-kb ", 0) == 0)
            r.baseKb = std::atol(line.c_str() + 14);
        else if (line.rfind("tree-total ", 0) == 0)
            r.trees = std::atof(line.c_str() + 11);
        else if (line.rfind("list-backups ", 0) == 0)
            r.list = std::atof(line.c_str() + 13);
        else
            r.kindLines.push_back(line);
    }
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Statements {
    sample::DevicePath where;
    std::string sql;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--scan-only") == 0)
        return ScanOnly(argv[2], std::atoi(argv[3]));

    std::string root;
    bool keep = false;
    bool db = false;
    long records = 0;
    int repeat = 5;
    int threads = 0;               // 0: one per core, as the program
    sample::ContentCounts counts;  // the defaults are the benchmark's volumes
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            root = argv[++i];
            keep = true;
        } else if (std::strcmp(argv[i], "--records") == 0 && i + 1 < argc) {
            records = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            db = std::strcmp(argv[++i], "db") == 0;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (!sample::ParseContentCounts(argv[i], counts)) {
            std::fprintf(
                stderr,
                "usage: bench_scan [--keep FOLDER] [--records N] [--format mbdb|db] [--threads N] [--repeat N] [NAME=N,...]\n");
            return 2;
        }
    }
    if (keep) {
        if (root.back() != '/')
            root += '/';
        std::filesystem::create_directories(root);
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "restavio-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return 1;
        root = pattern + "/";
    }

    std::printf("building: %d calls, %d contacts x %d numbers, %d messages in %d conversations, %d photos, %d notes\n",
                counts.calls, counts.contacts, counts.numbersPerContact, counts.messages, counts.conversations,
                counts.photos, counts.notes);
    auto start = Clock::now();
    sample::BackupBuilder builder(root + "bench0000000000000000000000000000000000");
    {
        if (db)
            builder.format = sample::BackupBuilder::ManifestFormat::Db;
        sample::AddLargeContent(builder, counts);
        sample::PadManifest(builder, records);
    }
    std::printf("manifest: %zu records\n", builder.entries().size());
    if (!builder.Write()) {
        std::fprintf(stderr, "could not write the backup\n");
        return 1;
    }
    std::printf("built in %.1f s\n\n", Seconds(start));
    std::fflush(stdout);

    // The floor: the same statements in the sqlite3 shell on the same stored
    // files (read-only, immutable), one shell per database.
    const std::vector<Statements> statements = {
        {sample::kCallHistoryDb, "select name,address,date,flags,duration,country_code,network_code from call;"},
        {sample::kNotesDb,
         "select t.ZCREATIONDATE,t.ZMODIFICATIONDATE,t.ztitle,b.ZCONTENT from ZNOTE t inner join ZNOTEBODY b on "
         "t.zbody = b.Z_PK;"},
        {sample::kSafariBookmarks, "select title,url from bookmarks;"},
        {sample::kCalendarDb,
         "select c.title,ci.summary as title,l.title as location,ci.description,ci.url,ci.start_date,ci.end_date,"
         "ci.start_tz,ci.all_day,ci.status from CalendarItem ci left join Location l  on ci.location_id = l.ROWID "
         "left join Calendar c on c.ROWID = ci.calendar_id;"},
        {sample::kAddressBookDb,
         "select rowid as record_id, (ifnull(First,'')||' '|| ifnull(Middle,'')|| ' ' || ifnull(Last,'')) as "
         "name,Organization,Department,Note,Birthday,JobTitle,Nickname,CreationDate from ABPerson;"
         "select  m.record_id, l.value as type,m.value from ABMultiValue m left join ABMultiValueLabel l on "
         "l.rowid=m.label;"
         "select m.record_id,l.value,k.value || ':' || a.value from ABMultiValue m ,ABMultiValueLabel l, "
         "ABMultiValueEntry a , ABMultiValueEntryKey k on l.rowid=m.label and a.parent_id = m.uid and k.rowid = "
         "a.key;"},
        {sample::kSmsDb,
         "select rowid from chat;"
         "select distinct chj.chat_id,h.country,h.service,h.id, m.text,m.date,m.is_from_me from message m ,handle h "
         ", chat_handle_join chj where m.handle_id = h.ROWID and h.ROWID = chj.handle_id order by m.date;"
         "select filename,mime_type from attachment;"},
        {sample::kRecordingsDb, "select ZDATE,ZDURATION,ZPATH from ZRECORDING;"},
        {sample::kPhotosDb,
         "select ZDIRECTORY || '/' || ZFILENAME,ZFILENAME from ZGENERICASSET where ZFILENAME is not null and "
         "ZDIRECTORY is not null;"},
    };
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string report = root + "scan-report.txt";
    const std::string command = "'" + self + "' --scan-only '" + root + "' " + std::to_string(threads) + " > '" +
        report + "'";
    const bool nested = builder.format == sample::BackupBuilder::ManifestFormat::Db;
    bool floorOk = true;
    auto runFloor = [&] {
        const auto begin = Clock::now();
        for (const Statements &s : statements) {
            const std::string name = sample::StoredNameOf(s.where.domain, s.where.path);
            const std::string file = builder.folder() + (nested ? name.substr(0, 2) + "/" : std::string()) + name;
            floorOk = Run({"sqlite3", "-batch", "-readonly", "file:" + file + "?immutable=1", s.sql}, true) == 0 &&
                floorOk;
        }
        return Seconds(begin);
    };
    ScanReport last;
    auto runScan = [&] {
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "scan failed\n");
            std::exit(1);
        }
        last = ReadReport(report);
        return last.scan;
    };

    // Warm the page cache for both, then paired runs: the floor and a scan
    // in a fresh process back to back, the order swapped every pair, so
    // that both meet the same load of this shared machine.
    runFloor();
    runScan();
    std::vector<double> scans, floors, ratios, lists;
    long peakKb = 0, baseKb = 0;
    for (int run = 0; run < repeat; ++run) {
        double f, sc;
        if (run % 2 == 0) {
            f = runFloor();
            sc = runScan();
        } else {
            sc = runScan();
            f = runFloor();
        }
        scans.push_back(sc);
        floors.push_back(f);
        ratios.push_back(sc / f);
        lists.push_back(last.list);
        // Memory does not depend on the machine's load: the largest peak counts.
        peakKb = std::max(peakKb, last.peakKb);
        baseKb = last.baseKb;
    }
    std::printf("scan (ExtractKindInPieces as the program runs it), last of %d paired runs:\n", repeat);
    for (const std::string &line : last.kindLines)
        std::printf("%s\n", line.c_str());
    const double scan = Median(scans), floor = Median(floors);
    std::printf("\nListBackups (manifest read, not part of the scan): median %.3f s\n", Median(lists));
    std::printf("scan total:                 median %.3f s\n", scan);
    std::printf("floor (sqlite3 shell):      median %.3f s%s\n", floor, floorOk ? "" : "  (a statement failed!)");
    std::printf("ratio scan / floor:         median %.2f of %d pairs (range %.2f to %.2f)\n", Median(ratios), repeat,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("copies of the result trees: %.3f s (the plist library's own share of any scan)\n", last.trees);
    std::printf("scan process memory:        %.1f MB before the scan, peak %.1f MB\n", baseKb / 1024.0, peakKb / 1024.0);
    if (!keep)
        std::filesystem::remove_all(root);
    return 0;
}
