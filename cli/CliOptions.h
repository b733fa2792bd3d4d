// The command line of restavio-cli, parsed without touching any backup.
#ifndef RESTAVIO_CLI_OPTIONS_H
#define RESTAVIO_CLI_OPTIONS_H

#include <string>
#include <vector>

struct CliOptions {
    enum Command { None, Help, List, Export, Search, Backup } command = None;
    std::string root;          // --root; "" for the usual place
    std::string backup;        // --backup: folder name or a unique prefix
    std::string out;           // --out
    std::vector<int> kinds;    // --kinds as RecoveryKinds, in the order of the list; all by default
    unsigned formats = 0;      // --formats as ExportFormat bits; all by default
    std::string passwordFile;  // --password-file
    std::string since;         // --since, "YYYY-MM-DD"; "" for none
    std::string until;         // --until, "YYYY-MM-DD"; "" for none
    std::string text;          // what search looks for
    std::string udid;          // --udid: the device to back up
};

// Parses argv[1..]. False with a one-line message in `error` for a usage error.
bool ParseCliOptions(int argc, const char *const *argv, CliOptions &options, std::string &error);

// The text of --help; the kinds' words come from the category table.
std::string CliUsage();

#endif
