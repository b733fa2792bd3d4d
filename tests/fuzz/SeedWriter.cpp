// Writes the fuzz seeds that come from the sample-backup builder into the
// seed folders below the folder given (tests/fuzz/seeds). Run again when the
// builder learns a new shape; the hand-made seeds beside them stay as they are.
//   fuzz_seed_writer tests/fuzz/seeds
#include "../hostile/CraftedFiles.h"

#include "BackupBuilder.h"
#include "DeviceDatabases.h"
#include "ModernEncoders.h"
#include "TestFiles.h"

#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

std::string root;
bool failed = false;

void Seed(const std::string &target, const std::string &name, const std::string &bytes)
{
    if (!sample::WriteFileBytes(root + target + "/" + name, bytes)) {
        std::fprintf(stderr, "cannot write %s/%s\n", target.c_str(), name.c_str());
        failed = true;
    }
}

// The document inside a compressed note body, so the fuzzer also starts
// past the inflater.
std::string Inflate(const std::string &gzip)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return std::string();
    std::string out(64 * 1024, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gzip.data()));
    zs.avail_in = static_cast<uInt>(gzip.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const bool whole = inflate(&zs, Z_FINISH) == Z_STREAM_END;
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return whole ? out : std::string();
}

// A Manifest.db as the builder writes it, repacked into small pages so the
// fuzzer's inputs stay short, then changed by `tamper` (when given).
std::string SmallManifestDb(const std::function<bool(const std::string &path)> &tamper = {})
{
    testsupport::TempFolder folder("seeds");
    sample::BackupBuilder builder(folder / "device");
    builder.format = sample::BackupBuilder::ManifestFormat::Db;
    builder.AddFile("HomeDomain", "Library/SMS/sms.db", "sqlite");
    builder.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "jpeg");
    sample::FileEntry folderEntry;
    folderEntry.domain = "HomeDomain";
    folderEntry.path = "Library/Notes";
    folderEntry.mode = 040755;
    builder.AddEntry(folderEntry);
    if (!builder.Write())
        return std::string();
    const std::string path = builder.folder() + "Manifest.db";
    sqlite3 *db = nullptr;
    const bool repacked = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA page_size=512; VACUUM;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!repacked || (tamper && !tamper(path)))
        return std::string();
    return testsupport::ReadBytes(path);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    root = std::string(argv[1]) + "/";

    Seed("typedstream", "body-short", sample::EncodeAttributedBody("See you at 8?"));
    Seed("typedstream", "body-empty", sample::EncodeAttributedBody(""));
    Seed("typedstream", "body-long", sample::EncodeAttributedBody(std::string(300, 'x')));
    Seed("typedstream", "body-utf8", sample::EncodeAttributedBody("Grüße \xF0\x9F\x91\x8B"));

    sample::ArchivedFile file;
    file.relativePath = "Library/SMS/sms.db";
    file.size = 40960;
    file.inode = 12345;
    file.lastModified = 1425200000;
    file.lastStatusChange = 1425200100;
    file.birth = 1425100000;
    Seed("keyedarchive", "file", sample::EncodeArchivedFile(file));
    sample::ArchivedFile folder;
    folder.relativePath = "Library/Notes";
    folder.mode = 040755;
    folder.protectionClass = 0;
    Seed("keyedarchive", "folder", sample::EncodeArchivedFile(folder));

    const std::string note = sample::EncodeNoteData("Shopping\n- milk & <bread>\n\xEF\xBF\xBC");
    Seed("notebody", "note-data", note);
    Seed("notebody", "note-document", Inflate(note));
    Seed("notebody", "note-data-empty", sample::EncodeNoteData(""));

    sample::DeviceFacts facts;
    Seed("plist", "info-binary", sample::EncodeInfoPlist(facts));
    Seed("plist", "manifest-binary", sample::EncodeManifestPlist(facts));
    facts.binaryPlists = false;
    facts.deviceName = "Grüße iPhone";
    Seed("plist", "info-xml", sample::EncodeInfoPlist(facts));
    const std::vector<sample::HistoryVisit> visits = {
        {"https://example.org/", "Example", 440000000.5, 3},
        {"https://example.org/a?b=c", "", 440000100.0, 1},
    };
    Seed("plist", "history-binary", sample::EncodeHistoryPlist(visits, true));
    Seed("plist", "history-xml", sample::EncodeHistoryPlist(visits, false));

    // The crafted backups' files, cut to the targets' input caps but still
    // past the limit the library sets for their kind of list (nesting deep
    // enough to overflow an unguarded parser's stack).
    Seed("plist", "hostile-deep-binary", crafted::DeepBinaryList(20000));
    Seed("plist", "hostile-deep-xml", crafted::DeepXmlList(15000));
    Seed("plist", "hostile-one-text-many-times", crafted::RepeatedReferences(20000, 10000));
    Seed("plist", "hostile-many-references", crafted::RepeatedReferences(20000));
    Seed("plist", "hostile-array-naming-itself", crafted::BinaryList({crafted::ArrayHead(1) + std::string(1, '\0')}, 1));
    Seed("plist", "hostile-reference-past-the-objects", crafted::BinaryList({crafted::ArrayHead(1) + "\x07"}, 1));
    Seed("keyedarchive", "hostile-deep", crafted::DeepBinaryList(5000));
    Seed("keyedarchive", "hostile-many-references", crafted::RepeatedReferences(10000));

    const std::pair<const char *, std::function<bool(const std::string &)>> databases[] = {
        {"three-records", {}},
        {"hostile-files-endless-view", [](const std::string &path) { return crafted::EndlessView(path, "Files"); }},
        {"hostile-deep-descriptions",
         [](const std::string &path) { return crafted::ReplaceFileDescriptions(path, crafted::DeepBinaryList(1200)); }},
    };
    for (const auto &database : databases) {
        const std::string bytes = SmallManifestDb(database.second);
        if (bytes.empty()) {
            std::fprintf(stderr, "cannot build the Manifest.db seed %s\n", database.first);
            failed = true;
        }
        Seed("manifestdb", database.first, bytes);
    }

    // Keybags of both kinds as the builder makes them, and crafted ones: a
    // hundred million rounds in each step, rounds one past each bound, a
    // bag cut inside a class key.
    for (const bool newer : {false, true}) {
        sample::EncryptionSettings settings;
        if (!newer)
            settings.passcodeIterations.reset();
        Seed("keybag", newer ? "newer" : "older", sample::BackupEncryption(settings).keybag());
    }
    sample::EncryptionSettings settings;
    const std::string bag = sample::BackupEncryption(settings).keybag();
    const auto withRounds = [&bag](std::initializer_list<std::pair<const char *, uint32_t>> changes) {
        std::string bytes = bag;
        for (const auto &[tag, rounds] : changes) {
            const size_t at = bytes.find(tag);
            if (at != std::string::npos)
                bytes.replace(at + 8, 4,
                              std::string{char(rounds >> 24), char(rounds >> 16), char(rounds >> 8), char(rounds)});
        }
        return bytes;
    };
    Seed("keybag", "hostile-hundred-million-rounds", withRounds({{"ITER", 100000000}, {"DPIC", 100000000}}));
    Seed("keybag", "hostile-sha256-rounds-past-bound", withRounds({{"DPIC", 50000001}}));
    Seed("keybag", "hostile-sha1-rounds-past-bound", withRounds({{"ITER", 1000001}}));
    Seed("keybag", "hostile-cut-in-class-key", bag.substr(0, bag.rfind("WPKY") + 20));
    return failed ? 1 : 0;
}
