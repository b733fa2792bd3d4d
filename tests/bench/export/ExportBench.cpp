// Prints how long exporting every category of a large sample backup takes
// (100,000 messages, 20,000 calls, 10,000 photos, ...; every format: pages,
// CSV, vCard, iCalendar and media copies), against a reference measured in
// the same run: `cp` of the same media files plus `sqlite3 -csv` writing
// every table of the backup's databases. The target is at most 1.2 times
// the reference.
//
// usage: bench_export [NAME=N,...] (counts as make-sample-backup --large takes)
#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "DeviceContent.h"
#include "ExportRequest.h"
#include "Exporter.h"
#include "ItemModel.h"
#include "KindTable.h"
#include "RecordCollector.h"
#include "RecoveryService.h"
#include "ZV_IB.h"
#include "TestFiles.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

namespace {

std::string Quote(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool IsDatabase(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return std::string(head, 15) == "SQLite format 3";
}

// Our export of every category, as the command line runs it.
double RunOurs(BackupEntry *entry, DataRecoveryService *service, const std::string &out, ExportResult &total)
{
    const auto start = Clock::now();
    std::map<std::string, std::string> copied;
    std::map<int, ItemList *> lists;
    auto itemsOf = [&](int kind) {
        if (!lists.count(kind)) {
            plist_t records = service->ExtractKind(entry, kind);
            lists[kind] = ItemsFromRecordList(records, kind);
            if (records)
                plist_free(records);
        }
        return lists[kind];
    };
    std::vector<int> order = {KindMessageAttachments};
    for (const Category *category : CategoriesInScanOrder())
        if (category->kind != KindMessageAttachments)
            order.push_back(category->kind);
    for (int kind : order) {
        ExportRequest r;
        r.kind = kind;
        r.items = itemsOf(kind);
        r.folder = out;
        r.deviceName = "Bench";
        r.copiedAttachments = &copied;
        r.entry = entry;
        if (kind == KindMessages)
            r.attachments = itemsOf(KindMessageAttachments);
        for (size_t i = 0; i < r.items->size(); ++i)
            r.selected.push_back(int32_t(i));
        total.Add(ExportKind(r));
    }
    const double seconds = Seconds(start);
    for (auto &l : lists)
        DeleteItemList(l.second);
    return seconds;
}

// cp of the media files our export copied, and sqlite3 -csv of every table.
double RunReference(const std::vector<std::string> &media, const std::vector<std::string> &databases,
                    const std::string &out)
{
    fs::create_directories(out + "/media");
    const auto start = Clock::now();
    // Batches of cp, as xargs would make them: the whole command reaches the
    // shell as one argument, which Linux caps at 128 KiB. Photos of two
    // camera folders share names; numbered backups keep both, as our export
    // does, where a plain cp would refuse the second and copy less.
    for (size_t first = 0; first < media.size(); first += 400) {
        std::string command = "cp --preserve=timestamps --backup=numbered";
        for (size_t i = first; i < std::min(media.size(), first + 400); ++i)
            command += " " + Quote(media[i]);
        command += " " + Quote(out + "/media/");
        if (command.size() >= 128 * 1024 || std::system(command.c_str()) != 0) {
            // A reference that copied nothing would flatter every ratio.
            std::fprintf(stderr, "cp failed: the reference is not valid\n");
            std::exit(1);
        }
    }
    int n = 0;
    for (const std::string &db : databases) {
        // Every table, with its header row, as CSV.
        const std::string list = out + "/tables.txt";
        std::system(
            ("sqlite3 " + Quote(db) + " \"select name from sqlite_master where type='table'\" > " + Quote(list)).c_str());
        std::ifstream names(list);
        std::string table;
        while (std::getline(names, table)) {
            const std::string csv = out + "/" + std::to_string(n++) + ".csv";
            std::system(("sqlite3 -csv -header " + Quote(db) + " " + Quote("select * from \"" + table + "\"") + " > " +
                         Quote(csv))
                            .c_str());
        }
    }
    return Seconds(start);
}

}  // namespace

int main(int argc, char **argv)
{
    wxInitializer toolkit;
    sample::ContentCounts counts;
    if (argc > 1 && !sample::ParseContentCounts(argv[1], counts)) {
        std::fprintf(stderr, "usage: bench_export [NAME=N,...]\n");
        return 2;
    }
    testsupport::TempFolder work("bench-export");
    const std::string root = work / "root";
    fs::create_directories(root);
    sample::BackupBuilder builder(root + "/bench0000000000000000000000000000000000");
    sample::AddLargeContent(builder, counts);
    if (!builder.Write()) {
        std::fprintf(stderr, "could not write the sample backup\n");
        return 1;
    }
    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);
    DataRecoveryService *service = CreateDataRecoveryService();
    SetRecoveryService(service);

    // The media files the export copies, and the databases it reads.
    std::vector<std::string> media, databases;
    {
        BackupEntry *list = service->ListBackups();
        for (int kind : {KindMessageAttachments, KindVoiceMemos, KindCameraRoll, KindPhotos}) {
            plist_t records = service->ExtractKind(list, kind);
            ItemList *items = ItemsFromRecordList(records, kind);
            for (ZvBase *item : *items) {
                const std::string &path = kind == KindVoiceMemos ? static_cast<VoiceMemos *>(item)->storedPath
                                                                 : static_cast<Photo *>(item)->storedPath;
                if (!path.empty())
                    media.push_back(path);
            }
            DeleteItemList(items);
            if (records)
                plist_free(records);
        }
        service->FreeBackupList(list);
        for (const auto &e : fs::recursive_directory_iterator(builder.folder()))
            if (e.is_regular_file() && IsDatabase(e.path()))
                databases.push_back(e.path().string());
    }
    std::printf("sample: %d messages, %d calls, %d photos, %d contacts; %zu media files, %zu databases\n",
                counts.messages, counts.calls, counts.photos, counts.contacts, media.size(), databases.size());

    // Paired rounds in alternating order, each on a fresh list (no cached
    // kinds) and fresh output folders; the median ratio is the figure.
    const int rounds = 3;
    std::vector<double> oursT, refT, ratio;
    ExportResult last;
    for (int round = 0; round < rounds; ++round) {
        const std::string outOurs = work / ("ours" + std::to_string(round));
        const std::string outRef = work / ("ref" + std::to_string(round));
        fs::create_directories(outOurs);
        std::system("sync");
        double ours = 0, ref = 0;
        auto runOurs = [&] {
            BackupEntry *list = service->ListBackups();
            ExportResult total;
            ours = RunOurs(list, service, outOurs, total);
            service->FreeBackupList(list);
            last = total;
        };
        if (round % 2 == 0) {
            runOurs();
            ref = RunReference(media, databases, outRef);
        } else {
            ref = RunReference(media, databases, outRef);
            runOurs();
        }
        oursT.push_back(ours);
        refT.push_back(ref);
        ratio.push_back(ours / ref);
        std::printf("round %d: export %.2f s, cp + sqlite3 -csv %.2f s, ratio %.2f\n", round + 1, ours, ref, ours / ref);
        std::error_code ignored;
        fs::remove_all(outOurs, ignored);
        fs::remove_all(outRef, ignored);
    }
    std::sort(ratio.begin(), ratio.end());
    std::printf("export: %d written, %d skipped, %d failed\n", last.written, last.skipped, last.failed);
    std::printf("export / (cp + sqlite3 -csv): median %.2f (target at most 1.20)\n", ratio[ratio.size() / 2]);
    SetRecoveryService(nullptr);
    FreeiDeviceBackupService(service);
    return 0;
}
