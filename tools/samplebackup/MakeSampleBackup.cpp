// make-sample-backup: writes one sample device backup folder.
#include "BackupBuilder.h"
#include "DeviceContent.h"
#include "ExportCases.h"
#include "ModernContent.h"
#include "RichMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The text goes to stderr, so stdout carries nothing but the folder path of a successful run.
// Options added to the parser in main need a line here too.
void Usage()
{
    std::fprintf(stderr,
                 "usage: make-sample-backup ROOT FOLDER [options]\n"
                 "  writes the backup folder ROOT/FOLDER\n"
                 "  --demo                 believable content in every category\n"
                 "  --modern-demo          the same for a current device (Manifest.db)\n"
                 "  --export-cases         the shapes exports are checked on\n"
                 "  --add-file DOMAIN PATH SOURCE\n"
                 "                         store the file SOURCE as DOMAIN's PATH\n"
                 "  --rich-messages N      messages of iOS N with reactions, edits, events...\n"
                 "  --large [NAME=N,...]   generated content; names: calls contacts\n"
                 "                         numbersPerContact messages conversations photos\n"
                 "                         notes events reminders recordings historyItems\n"
                 "                         bookmarks attachments\n"
                 "  --format mbdb|db       manifest format (default mbdb)\n"
                 "  --records N            pad the manifest to N records (listed files\n"
                 "                         without contents, as on real phones)\n"
                 "  --encrypted            mark the backup as encrypted (no keys)\n"
                 "  --password TEXT        encrypt the backup with this backup password\n"
                 "  --real-rounds          with --password: the round counts devices use\n"
                 "  --xml-plists           write Info.plist and Manifest.plist as XML\n"
                 "  --device-name TEXT     \"Device Name\" of Info.plist\n"
                 "  --serial TEXT          \"Serial Number\" of Info.plist\n"
                 "  --date SECONDS         \"Last Backup Date\" as seconds since 1970 (UTC)\n"
                 "  --omit KEY             leave a fact out: device-name, serial, date,\n"
                 "                         encryption, version\n");
}

}  // namespace

// All options are parsed before any content is added, so the content steps run in the fixed order
// below, whatever the order on the command line. The exit code is 2 for a bad command line, 1 when
// reading, building or writing fails, and 0 on success.
int main(int argc, char **argv)
{
    if (argc < 3) {
        Usage();
        return 2;
    }
    std::string root = argv[1];
    // FOLDER is appended directly, so ROOT needs its closing slash: "out" becomes "out/", and
    // "out/" stays as it is.
    if (root.empty() || root.back() != '/')
        root += "/";
    sample::BackupBuilder builder(root + argv[2]);

    bool demo = false;
    bool modernDemo = false;
    bool exportCases = false;
    struct AddedFile {
        std::string domain, path, source;
    };
    std::vector<AddedFile> added;
    bool large = false;
    int richMessages = 0;
    sample::ContentCounts counts;
    long records = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails its own test on this flag, falls
        // through to the final else and ends with the usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--modern-demo") {
            modernDemo = true;
        } else if (arg == "--export-cases") {
            exportCases = true;
        } else if (arg == "--add-file" && i + 3 < argc) {
            // All three values must be present, or the branch is not taken. With the option at
            // index 3 it reads 4, 5 and 6; adding 3 here plus the loop's own step continues at 7.
            added.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
            i += 3;
        } else if (arg == "--rich-messages" && hasValue) {
            richMessages = std::atoi(argv[++i]);
        } else if (arg == "--large") {
            large = true;
            // The counts are optional: the next argument is taken as counts unless it starts with
            // two dashes. "--large --demo" therefore keeps the default counts and still sees
            // --demo as an option.
            if (hasValue && std::strncmp(argv[i + 1], "--", 2) != 0) {
                if (!sample::ParseContentCounts(argv[++i], counts)) {
                    std::fprintf(stderr, "make-sample-backup: bad counts: %s\n", argv[i]);
                    return 2;
                }
            }
        } else if (arg == "--format" && hasValue) {
            const std::string value = argv[++i];
            if (value == "mbdb") {
                builder.format = sample::BackupBuilder::ManifestFormat::Mbdb;
            } else if (value == "db") {
                builder.format = sample::BackupBuilder::ManifestFormat::Db;
            } else {
                Usage();
                return 2;
            }
        } else if (arg == "--records" && hasValue) {
            char *rest = nullptr;
            records = std::strtol(argv[++i], &rest, 10);
            // A nonzero *rest means trailing text, so "12x" is refused. A number too big for long
            // is clamped by strtol and then fails the range check.
            if (*rest != 0 || records < 0 || records > 100000000) {
                Usage();
                return 2;
            }
        } else if (arg == "--encrypted") {
            builder.facts.isEncrypted = true;
        } else if (arg == "--password" && hasValue) {
            // Settings are created only when there are none yet, so round counts set by an earlier
            // --real-rounds survive.
            if (!builder.encryption)
                builder.encryption.emplace();
            builder.encryption->password = argv[++i];
        } else if (arg == "--real-rounds") {
            // The assignment below replaces the whole settings object, so a password given earlier
            // is saved and put back. This lets --password and --real-rounds come in either order.
            const std::string password = builder.encryption ? builder.encryption->password : std::string();
            builder.encryption = sample::RealDeviceRounds();
            if (!password.empty())
                builder.encryption->password = password;
        } else if (arg == "--xml-plists") {
            builder.facts.binaryPlists = false;
        } else if (arg == "--device-name" && hasValue) {
            builder.facts.deviceName = std::string(argv[++i]);
        } else if (arg == "--serial" && hasValue) {
            builder.facts.serialNumber = std::string(argv[++i]);
        } else if (arg == "--date" && hasValue) {
            builder.facts.lastBackupUnix = std::strtoll(argv[++i], nullptr, 10);
        } else if (arg == "--omit" && hasValue) {
            // Omitting clears the optional value, so the last option wins: a --serial after
            // "--omit serial" sets the number again, while one before it is lost. An unknown key
            // ends the run with the usage text.
            const std::string key = argv[++i];
            if (key == "device-name") {
                builder.facts.deviceName.reset();
            } else if (key == "serial") {
                builder.facts.serialNumber.reset();
            } else if (key == "date") {
                builder.facts.lastBackupUnix.reset();
            } else if (key == "encryption") {
                builder.facts.isEncrypted.reset();
            } else if (key == "version") {
                builder.facts.productVersion.reset();
            } else {
                Usage();
                return 2;
            }
        } else {
            Usage();
            return 2;
        }
    }

    if (demo)
        sample::AddDemoContent(builder);
    // This call sets the builder's format to Db itself, after parsing is over, so --modern-demo
    // overrides "--format mbdb" wherever that stands.
    if (modernDemo)
        sample::AddModernDemoContent(builder);
    if (large)
        sample::AddLargeContent(builder, counts);
    if (exportCases)
        sample::AddExportCases(builder);
    // Sources are opened only now, after the generated content has been added. One unreadable
    // source ends the run with code 1 before builder.Write() is reached, even if the files before
    // it were fine.
    for (const AddedFile &file : added) {
        std::ifstream in(file.source, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "make-sample-backup: could not read %s\n", file.source.c_str());
            return 1;
        }
        // Binary mode and stream buffer iterators keep each byte, including whitespace and zeros,
        // which formatted reading would skip or a C string would cut off.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        builder.AddFile(file.domain, file.path, bytes);
    }
    // A count of 0 or less skips the call, and so does text that atoi can't read, since it yields
    // 0.
    if (richMessages > 0 && !sample::AddRichMessages(builder, richMessages)) {
        std::fprintf(stderr, "make-sample-backup: could not build the messages\n");
        return 1;
    }
    // Padding has to come after all content, because N is the total the manifest should reach, and
    // before Write, which puts the entries on disk. Without --records the value passed is 0.
    sample::PadManifest(builder, records);
    if (!builder.Write()) {
        std::fprintf(stderr, "make-sample-backup: could not write %s\n", builder.folder().c_str());
        return 1;
    }
    // The path is printed only after a successful write, so a script can capture it from stdout.
    std::printf("%s\n", builder.folder().c_str());
    return 0;
}
