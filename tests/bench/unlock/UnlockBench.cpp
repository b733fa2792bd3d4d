// unlock_bench [REPEATS]: writes a small encrypted backup with the round
// counts devices use (10,000,000 SHA-256 and 10,000 SHA-1 rounds), then
// times the library's unlock and, in the same run, the same two-step
// derivation by Python's hashlib.pbkdf2_hmac; prints both and their ratio
// (target: at most 1.1).
#include "Discovery.h"
#include "Locator.h"
#include "crypto/BackupKeys.h"
#include "crypto/Keybag.h"

#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "TestFiles.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

// Writes two lower-case digits per byte, high half first, so 0x1f becomes "1f". This lets
// arbitrary salt bytes travel as plain command-line words.
std::string HexOf(const std::string &bytes)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a signed char of 0x80 or more would give a negative index into
    // the digit table.
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Seconds Python's hashlib takes for the two steps, timed inside Python so
// the interpreter's start is not counted; negative when it could not run.
double PythonSeconds(const zvib::Keybag &bag, const std::string &password)
{
    // The script uses double quotes only, because the shell command wraps it in single quotes. The
    // 32-byte result of the SHA-256 step is the password of the SHA-1 step.
    const std::string script = "import hashlib,sys,time\n"
                               "p=bytes.fromhex(sys.argv[1]);ds=bytes.fromhex(sys.argv[2]);dc=int(sys.argv[3])\n"
                               "s=bytes.fromhex(sys.argv[4]);c=int(sys.argv[5])\n"
                               "t=time.perf_counter()\n"
                               "k=hashlib.pbkdf2_hmac(\"sha256\",p,ds,dc,32)\n"
                               "k=hashlib.pbkdf2_hmac(\"sha1\",k,s,c,32)\n"
                               "print(time.perf_counter()-t)\n";
    // The argument order must match sys.argv in the script: password, passcode salt and rounds,
    // then salt and rounds. Hex and decimal digits need no shell quoting.
    const std::string command = "python3 -c '" + script + "' " + HexOf(password) + " " + HexOf(bag.passcodeSalt) + " " +
        std::to_string(bag.passcodeIterations) + " " + HexOf(bag.salt) + " " + std::to_string(bag.iterations);
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[64] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    // pclose waits for Python and gives its exit status, so it is called even when no line was
    // read.
    const int status = pclose(pipe);
    return got && status == 0 ? std::atof(line) : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    // At least one round always runs, even for 0 or text that is not a number, so the best times
    // below get real values.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    testsupport::TempFolder root("unlock-bench");
    sample::BackupBuilder builder(root.path() + "device");
    builder.encryption = sample::RealDeviceRounds();
    builder.format = sample::BackupBuilder::ManifestFormat::Db;
    builder.AddFile("HomeDomain", "Library/Preferences/bench.plist", "bench");
    std::printf("writing an encrypted backup with device round counts...\n");
    if (!builder.Write())
        return 1;

    // plist_t is a void pointer, hence unique_ptr<void> with a deleter of its own.
    std::unique_ptr<void, zvib::PlistFree> manifest(
        zvib::ReadPlistFile(builder.folder() + "Manifest.plist", zvib::kBackupInfoLimits));
    // The node belongs to the manifest and is not freed separately; it is valid only while the
    // manifest lives.
    plist_t node = manifest ? plist_dict_get_item(manifest.get(), "BackupKeyBag") : nullptr;
    char *data = nullptr;
    uint64_t length = 0;
    if (node)
        plist_get_data_val(node, &data, &length);
    // plist_get_data_val hands over an allocated copy, freed below once the string holds the
    // bytes. When the key is absent, data stays null and length 0, and the parser gets an empty
    // string rather than a null pointer.
    const std::string keybag(data ? data : "", size_t(length));
    std::free(data);
    const auto bag = zvib::ParseKeybag(keybag);
    if (!bag) {
        std::fprintf(stderr, "no keybag\n");
        return 1;
    }
    std::printf("rounds: SHA-256 %u, SHA-1 %u\n", bag->passcodeIterations, bag->iterations);

    // The smallest time of all rounds is kept, since other load on the machine can only lengthen a
    // run.
    double unlockBest = 1e30, deriveBest = 1e30, pythonBest = 1e30;
    for (int r = 0; r < repeats; ++r) {
        // The backup is listed anew each round, so no unlock works on an entry that an earlier
        // round already unlocked. The listing itself is not timed.
        BackupEntry *list = zvib::ListBackupsUnder(root.path());
        if (!list)
            return 1;
        const auto start = Clock::now();
        const int32_t result = zvib::UnlockBackup(list, builder.encryption->password.c_str());
        unlockBest = std::min(unlockBest, Seconds(start));
        zvib::FreeBackupList(list);
        if (result != 1) {
            std::fprintf(stderr, "unlock failed: %d\n", result);
            return 1;
        }

        const auto deriveStart = Clock::now();
        // The derivation alone, from the same keybag and password, shows how much of the whole
        // unlock call is spent on other work.
        zvib::DerivePasscodeKey(*bag, builder.encryption->password.c_str(), builder.encryption->password.size());
        deriveBest = std::min(deriveBest, Seconds(deriveStart));

        const double python = PythonSeconds(*bag, builder.encryption->password);
        if (python < 0) {
            std::fprintf(stderr, "python3 could not run\n");
            return 1;
        }
        pythonBest = std::min(pythonBest, python);
    }
    std::printf("library unlock (whole call)   %.3f s\n", unlockBest);
    std::printf("library derivation alone      %.3f s\n", deriveBest);
    std::printf("python hashlib.pbkdf2_hmac    %.3f s\n", pythonBest);
    std::printf("ratio unlock / python         %.2f (target <= 1.10)\n", unlockBest / pythonBest);
    // The exit code is 0 within the target, 2 above it and 1 when something could not run. An
    // unlock of 3.2 s against 3.0 s is 1.07 and passes; 3.6 s is 1.20 and gives 2.
    return unlockBest / pythonBest <= 1.1 ? 0 : 2;
}
