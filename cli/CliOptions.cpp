// Parsing restavio-cli's arguments.
#include "CliOptions.h"

#include "DateRange.h"
#include "Exporter.h"
#include "KindTable.h"
#include "SearchText.h"

#include <cstring>

namespace {

// Turns the argument list into a CliOptions and builds the help text. ParseCliOptions reads the
// command first, since it decides which options are allowed, then walks the remaining arguments
// and stops at the first error. Required options, the order of the dates and the defaults are
// handled after the walk, because options may come in any order. SplitKinds reads the --kinds list
// against the same category table from which CliUsage takes its words.
bool SplitKinds(const std::string &list, std::vector<int> &kinds, std::string &error)
{
    kinds.clear();
    size_t start = 0;
    // With <= a trailing comma still yields a last, empty word: for "a," start becomes 2, equal to
    // the size, and KindOfWord is asked about "". After the real last word start is size + 1,
    // which ends the loop.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string word = list.substr(start, comma - start);
        const int kind = KindOfWord(word);
        if (kind < 0) {
            error = "unknown kind \"" + word + "\"";
            return false;
        }
        // A repeated kind is dropped and keeps its first place, so no kind is handled twice.
        bool seen = false;
        for (int k : kinds)
            seen = seen || k == kind;
        if (!seen)
            kinds.push_back(kind);
        start = comma + 1;
    }
    return true;
}

}  // namespace

std::string CliUsage()
{
    // The kinds' words, from the category table, filled into the option's column.
    const std::string indent(24, ' ');
    // The text before the list is as wide as indent, 24 characters, so wrapped lines align with
    // it.
    std::string kinds = "  --kinds LIST          comma-separated:";
    size_t lineStart = 0;
    const int count = CategoryCount();
    for (int kind = 0; kind < count; ++kind) {
        const std::string word = std::string(KindWord(kind)) + (kind + 1 < count ? "," : " (default: all)");
        // Wraps before a line would pass 76 characters, counting the joining space and the word's
        // comma. A line of 70 takes a word of 5 (70 + 1 + 5 = 76), while one of 6 starts a new
        // line. The last word carries the default note, so the two are never parted.
        if (kinds.size() - lineStart + 1 + word.size() > 76) {
            kinds += "\n" + indent;
            // Points at the first character after the line break, so the indent counts towards the
            // line's length.
            lineStart = kinds.size() - indent.size();
            kinds += word;
        } else {
            kinds += " " + word;
        }
    }
    return "Usage:\n"
           "  restavio-cli list [--root DIR]\n"
           "  restavio-cli export --backup NAME --out DIR [--root DIR] [--kinds LIST]\n"
           "                      [--formats LIST] [--since DATE] [--until DATE]\n"
           "                      [--password-file FILE]\n"
           "  restavio-cli search --backup NAME [--root DIR] [--kinds LIST] [--since DATE]\n"
           "                      [--until DATE] [--password-file FILE] TEXT\n"
           "  restavio-cli backup [--root DIR] [--udid ID]\n"
           "  restavio-cli --help\n"
           "\n"
           "list    prints one line per backup, tab-separated: folder name, device name,\n"
           "        backup date, serial number, \"encrypted\" or \"plain\".\n"
           "export  writes the backup's data into DIR, as the program's window does.\n"
           "search  prints one line per text that holds TEXT (case, accents and the way\n"
           "        numbers are written aside), tab-separated: kind, date, who, the\n"
           "        match in its context.\n"
           "backup  makes a backup of the connected device into the backup folder\n"
           "        (DIR/<device id>/), with libimobiledevice's idevicebackup2.\n"
           "\n"
           "Options:\n"
           "  --root DIR            the folder that holds the backups\n"
           "  --backup NAME         a backup's folder name, or a prefix that names one\n"
           "  --out DIR             the output folder (outside every backup); made,\n"
           "                        with its parents, when missing\n" +
        kinds +
        "\n"
        "  --formats LIST        comma-separated: html, csv, vcf, ics, media\n"
        "                        (default: all)\n"
        "  --since DATE          only what is dated on or after DATE (YYYY-MM-DD,\n"
        "                        local time); undated kinds, as contacts, are kept\n"
        "  --until DATE          only what is dated on or before DATE (YYYY-MM-DD)\n"
        "  --password-file FILE  the password of an encrypted backup, on the\n"
        "                        first line of a regular file (at most 4,095 bytes)\n"
        "  --udid ID             the device to back up, as idevice_id -l lists it\n"
        "                        (needed when more than one is connected)\n"
        "\n"
        "Exit status: 0 when everything was written (search: something matched;\n"
        "backup: the backup completed), 1 when anything failed (search: nothing\n"
        "matched; backup: it failed or was cancelled), 2 for a usage error, a backup\n"
        "that cannot be opened or missing device tools.\n";
}

bool ParseCliOptions(int argc, const char *const *argv, CliOptions &o, std::string &error)
{
    // Clears whatever the caller's struct held. After an error it may be partly filled and should
    // not be used.
    o = CliOptions();
    if (argc < 2) {
        error = "no command given";
        return false;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        o.command = CliOptions::Help;
        return true;
    }
    if (command == "list")
        o.command = CliOptions::List;
    else if (command == "export")
        o.command = CliOptions::Export;
    else if (command == "search")
        o.command = CliOptions::Search;
    else if (command == "backup")
        o.command = CliOptions::Backup;
    else {
        error = "unknown command \"" + command + "\"";
        return false;
    }
    bool kindsGiven = false, textGiven = false, onlyText = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // search's TEXT: the one argument that is no option ("--" before a
        // text that starts with "-").
        if (o.command == CliOptions::Search && (onlyText || arg.rfind("-", 0) != 0 || arg.empty())) {
            if (textGiven) {
                error = "search takes one TEXT; quote a text of several words";
                return false;
            }
            o.text = arg;
            textGiven = true;
            continue;
        }
        // Reached only before the first "--"; a second one is caught above and becomes the TEXT.
        if (o.command == CliOptions::Search && arg == "--") {
            onlyText = true;
            continue;
        }
        // Help wins over required options that are still missing, but not over an error in an
        // earlier argument. Where "--help" stands as the value of the option before it, it is
        // consumed there and never gets here.
        if (arg == "--help" || arg == "-h") {
            o.command = CliOptions::Help;
            return true;
        }
        // "--name value" and "--name=value" both work.
        std::string name = arg, value;
        bool hasValue = false;
        // Splits at the first "=", so a value may hold more of them: "--out=a=b" gives the name
        // --out and the value a=b.
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const bool known = name == "--root" || name == "--backup" || name == "--out" || name == "--kinds" ||
            name == "--formats" || name == "--password-file" || name == "--since" || name == "--until" ||
            name == "--udid";
        // Options that exist but mean nothing to this command are refused rather than ignored. A
        // stray word after list, export or backup fails the same test, as its name is not known.
        const bool notHere = (o.command == CliOptions::List && name != "--root") ||
            (o.command == CliOptions::Search && (name == "--out" || name == "--formats")) ||
            (o.command == CliOptions::Backup && name != "--root" && name != "--udid") ||
            (o.command != CliOptions::Backup && name == "--udid");
        if (!known || notHere) {
            error = "unknown option \"" + name + "\" for " + command;
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            // The next argument is taken as it stands, even if it looks like an option: "--root
            // --out" sets the root to "--out". Advancing i keeps it from being read again.
            value = argv[++i];
        }
        // Catches both "--root=" and an empty next argument. An empty string stands for "not
        // given" in CliOptions, so it must not pass as a value.
        if (value.empty()) {
            error = "option " + name + " needs a value";
            return false;
        }
        if (name == "--root")
            o.root = value;
        else if (name == "--backup")
            o.backup = value;
        else if (name == "--out")
            o.out = value;
        else if (name == "--password-file")
            o.passwordFile = value;
        else if (name == "--since" || name == "--until") {
            if (!IsDay(value)) {
                error = "option " + name + " needs a date written YYYY-MM-DD, not \"" + value + "\"";
                return false;
            }
            (name == "--since" ? o.since : o.until) = value;
        } else if (name == "--udid") {
            o.udid = value;
        } else if (name == "--kinds") {
            // SplitKinds clears the list first, so a second --kinds replaces the first instead of
            // adding to it.
            if (!SplitKinds(value, o.kinds, error))
                return false;
            kindsGiven = true;
        } else if (name == "--formats") {
            if (!ParseFormatList(value, &o.formats)) {
                error = "unknown format in \"" + value + "\"";
                return false;
            }
        }
    }
    if (o.command == CliOptions::Export) {
        if (o.backup.empty()) {
            error = "export needs --backup NAME";
            return false;
        }
        if (o.out.empty()) {
            error = "export needs --out DIR";
            return false;
        }
    }
    if (o.command == CliOptions::Search) {
        if (o.backup.empty()) {
            error = "search needs --backup NAME";
            return false;
        }
        // Asks the parsed query rather than the string, so a TEXT that leaves nothing to look for
        // is refused like a missing one.
        if (SearchQuery(o.text).Empty()) {
            error = "search needs a TEXT to look for";
            return false;
        }
    }
    // Comparing as text gives date order because both have the fixed form YYYY-MM-DD: "2024-02-01"
    // sorts after "2024-01-31". Equal dates pass and select a single day.
    if (!o.since.empty() && !o.until.empty() && o.since > o.until) {
        error = "--since " + o.since + " is after --until " + o.until;
        return false;
    }
    // Defaults are filled in last, so later code finds explicit kinds and format bits and needs no
    // case for "none given".
    if (!kindsGiven)
        for (int kind = 0; kind < CategoryCount(); ++kind)
            o.kinds.push_back(kind);
    if (o.formats == 0)
        o.formats = kAllFormats;
    return true;
}
