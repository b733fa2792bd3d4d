// modern_bench [RECORDS]: loads a generated backup of RECORDS files (default
// 300000) through Manifest.mbdb and through Manifest.db as listing does, then
// builds every record, and decodes many message and note bodies; prints
// times, rates and peak memory. The listing against its floor is
// manifest_bench's figure.
#include "Mbdb.h"
#include "modern/NoteBody.h"
#include "modern/TypedStream.h"

#include "BackupBuilder.h"
#include "ModernEncoders.h"
#include "BenchFigures.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Fill(sample::BackupBuilder &b, int records)
{
    for (int i = 0; i < records; ++i) {
        sample::FileEntry e;
        e.domain = i % 3 ? "HomeDomain" : "CameraRollDomain";
        e.path = "Library/Folder" + std::to_string(i % 500) + "/file-" + std::to_string(i) + ".dat";
        e.writeStoredFile = false;  // the manifest is what is measured
        b.AddEntry(std::move(e));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 300000;
    std::string pattern = (std::filesystem::temp_directory_path() / "modern-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::string root = pattern + "/";

    sample::BackupBuilder older(root + "mbdb/");
    sample::BackupBuilder newer(root + "db/");
    newer.format = sample::BackupBuilder::ManifestFormat::Db;
    Fill(older, records);
    Fill(newer, records);
    if (!older.Write() || !newer.Write()) {
        std::fprintf(stderr, "could not write the sample backups\n");
        return 1;
    }
    const auto dbBytes = std::filesystem::file_size(root + "db/Manifest.db");
    const auto mbdbBytes = std::filesystem::file_size(root + "mbdb/Manifest.mbdb");

    // What listing a backup does (Load or LoadManifestDb) is timed alone;
    // building every record object, which listing never does, is timed after
    // it. Each time is taken before anything else is evaluated.
    const long before = PeakKb();
    auto timeLoad = [&](const char *name, double mb, const std::function<bool(zvib::Mbdb &)> &load) {
        zvib::Mbdb m;
        auto start = Clock::now();
        const bool loaded = load(m);
        const double listed = Seconds(start);
        const size_t count = m.recordCount();
        start = Clock::now();
        const size_t built = m.records().size();
        const double building = Seconds(start);
        std::printf("%s %zu records, %.1f MB: listing %.3f s (%.0f records/s)%s; every record built after: %.3f s "
                    "(%zu)\n",
                    name, count, mb, listed, count / listed, loaded ? "" : " (not loaded!)", building, built);
    };
    timeLoad("Manifest.mbdb:", mbdbBytes / 1e6, [&](zvib::Mbdb &m) { return m.Load(older.folder()); });
    timeLoad("Manifest.db:  ", dbBytes / 1e6, [&](zvib::Mbdb &m) { return m.LoadManifestDb(newer.folder()); });
    std::printf("peak memory: %ld MB before loading, %ld MB after\n", before / 1024, PeakKb() / 1024);

    const std::string body = sample::EncodeAttributedBody("See you at the station at 8, the train leaves at 8:20 sharp!");
    const int bodies = 1000000;
    auto t = Clock::now();
    size_t chars = 0;
    for (int i = 0; i < bodies; ++i)
        chars += zvib::AttributedBodyText(body.data(), body.size()).value_or("").size();
    std::printf("message bodies: %d in %.3f s (%.0f per second, %zu characters)\n", bodies, Seconds(t),
                bodies / Seconds(t), chars);

    std::string text = "Groceries\n";
    for (int i = 0; i < 200; ++i)
        text += "item number " + std::to_string(i) + " with a little more text\n";
    const std::string note = sample::EncodeNoteData(text);
    const int notes = 20000;
    t = Clock::now();
    chars = 0;
    for (int i = 0; i < notes; ++i)
        chars += zvib::NoteTextToHtml(zvib::NoteTextFromNoteData(note.data(), note.size()).value_or("")).size();
    std::printf("note bodies (%zu bytes of text each): %d in %.3f s (%.0f per second)\n", text.size(), notes,
                Seconds(t), notes / Seconds(t));

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
