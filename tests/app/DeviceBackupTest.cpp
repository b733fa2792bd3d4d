// Making a backup through the device tools, run as stand-ins that print what
// the real tools print in each situation: the device list, progress, the
// failures a person meets and what they are told, and cancelling.
#include "BackupListing.h"
#include "DeviceBackup.h"
#include "RecoveryService.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Besides choosing the device, the id names the backup's own folder below the chosen one, which is
// why the tests build their paths as root/kUdid.
const char kUdid[] = "00008030-001A2B3C4D5E802E";

// The stand-ins first on PATH, in one situation.
class StandIns {
public:
    explicit StandIns(const char *mode)
        : path_("PATH", (std::string(RESTAVIO_DEVICE_STANDINS) + ":" + std::getenv("PATH")).c_str()),
          mode_("DEVICE_STANDIN_MODE", mode), maker_("DEVICE_STANDIN_MAKER", RESTAVIO_SAMPLE_MAKER)
    {
    }

private:
    // The overrides last as long as the StandIns object, so a test declares it before the run and
    // keeps it in scope until the run is over.
    ScopedEnv path_;
    ScopedEnv mode_;
    ScopedEnv maker_;
};

// The backups the program would list in `root`.
std::vector<std::string> ListedNames(const std::string &root)
{
    // Listing works through the global recovery service, so one is installed for this call and
    // taken away again at the end.
    SetRecoveryService(CreateDataRecoveryService());
    ListingRequest request;
    request.chosen = {root};
    std::vector<std::string> names;
    {
        // The inner scope ends the store and the listing before the service is freed below. Names
        // are copied out as strings because the device pointers are not used beyond it.
        BackupStore store;
        std::unique_ptr<BackupListing> listing = ListBackupFolders(request);
        for (Device *device : store.Adopt(*listing))
            names.push_back(std::string(device->name.utf8_str()));
    }
    // Free first, clear second: the getter supplies the pointer to free, and clearing it
    // afterwards leaves no stale service for later code.
    FreeiDeviceBackupService(GetRecoveryService());
    SetRecoveryService(nullptr);
    return names;
}

// Percentages and steps are kept in two lists, each in order of arrival, so how the two were
// interleaved is not recorded.
struct Seen {
    std::vector<int> percents;
    std::vector<wxString> steps;
};

// Blocks until the run has ended. The callback fills `seen` by reference along the way, so `seen`
// has to outlive the call.
DeviceBackupOutcome RunBackup(DeviceBackupRun &run, Seen &seen)
{
    return run.Run([&](const BackupLine &line) {
        // A line without overall progress carries -1. Zero is a real percentage and the first one
        // expected, so it must pass this test.
        if (line.percent >= 0)
            seen.percents.push_back(line.percent);
        if (!line.step.empty())
            seen.steps.push_back(line.step);
    });
}

}  // namespace

// Goes from the tool's output to the program's own listing: a run that reports Done but leaves a
// folder the list cannot read would still fail here.
TEST(DeviceBackup, CompletedBackupIsListedWithItsProgress)
{
    StandIns tools("ok");
    TempFolder root("made");
    // The levels below the root do not exist yet, so the run has to create them. The trailing
    // slash checks that the id is joined on without doubling the separator.
    DeviceBackupRun run(kUdid, root.dir() + "/new/backups/");
    Seen seen;
    // Asserted, not merely expected, because steps.back() further down needs at least one recorded
    // step.
    ASSERT_EQ(RunBackup(run, seen), DeviceBackupOutcome::Done) << run.Detail();
    EXPECT_EQ(run.BackupFolder(), root.dir() + "/new/backups/" + kUdid);
    // Only the whole backup's percentages, not each file's.
    EXPECT_EQ(seen.percents, (std::vector<int>{0, 20, 60, 100}));
    EXPECT_NE(std::find(seen.steps.begin(), seen.steps.end(), "Receiving files"), seen.steps.end());
    EXPECT_EQ(seen.steps.back(), "The backup is complete.");
    EXPECT_EQ(ListedNames(root.dir() + "/new/backups"), (std::vector<std::string>{"Anna's Phone"}));
}

// Each situation a person meets is recognised from the tool's words, and a
// backup that did not finish is not left where the list would find it;
// an earlier backup in the same place is left alone.
TEST(DeviceBackup, FailuresAreNamedAndLeaveNoBackupBehind)
{
    const struct {
        const char *mode;
        DeviceBackupOutcome outcome;
        // Serves twice: it decides whether a folder is prepared, and it is the expected answer to
        // whether the folder exists afterwards.
        bool earlierBackup;
    } cases[] = {
        {"none", DeviceBackupOutcome::NoDevice, false},       {"trust", DeviceBackupOutcome::NotTrusted, false},
        {"passcode", DeviceBackupOutcome::Passcode, false},   {"diskfull", DeviceBackupOutcome::DiskFull, false},
        {"unplugged", DeviceBackupOutcome::Unplugged, false}, {"unplugged", DeviceBackupOutcome::Unplugged, true},
    };
    for (const auto &c : cases) {
        StandIns tools(c.mode);
        TempFolder root("failed");
        const std::string folder = root.dir() + "/" + kUdid;
        if (c.earlierBackup) {
            std::filesystem::create_directory(folder);
            // Known content shows whether the earlier folder was touched. This file alone does not
            // make a backup the list accepts, so the listing is expected to be empty in this case
            // too.
            WriteBytes(folder + "/Manifest.db", "earlier");
        }
        DeviceBackupRun run(kUdid, root.dir());
        Seen seen;
        EXPECT_EQ(RunBackup(run, seen), c.outcome) << c.mode << ": " << run.Detail();
        EXPECT_EQ(std::filesystem::exists(folder), c.earlierBackup) << c.mode;
        if (c.earlierBackup) {
            EXPECT_EQ(ReadBytes(folder + "/Manifest.db"), "earlier");
        }
        EXPECT_TRUE(ListedNames(root.dir()).empty()) << c.mode;
    }
}

// Run blocks, so it goes to a worker thread. This thread waits until the backup is under way,
// cancels it from outside and joins the worker before looking at the result.
TEST(DeviceBackup, CancelEndsTheToolAndLeavesNoBackup)
{
    // "stubborn" ignores the interrupt and ends only when terminated.
    for (const char *mode : {"slow", "stubborn"}) {
        StandIns tools(mode);
        TempFolder root("cancel");
        DeviceBackupRun run(kUdid, root.dir());
        std::mutex lock;
        std::condition_variable changed;
        bool receiving = false;
        // Starts with a value the test does not accept, so the final check shows that the run
        // itself reported the cancellation.
        DeviceBackupOutcome outcome = DeviceBackupOutcome::Done;
        std::thread worker([&] {
            outcome = run.Run([&](const BackupLine &line) {
                // The 20 percent line marks a point where files are already on disk. The flag is
                // set under the lock, so the notification cannot slip in between the waiting
                // thread's check and its sleep.
                if (line.percent == 20) {
                    std::lock_guard<std::mutex> hold(lock);
                    receiving = true;
                    changed.notify_all();
                }
            });
        });
        {
            std::unique_lock<std::mutex> hold(lock);
            // The predicate covers a callback that came before the wait and wake-ups without a
            // cause. There is no time limit, so both modes have to print the 20 percent line.
            changed.wait(hold, [&] { return receiving; });
        }
        // Shows that a partial backup was there before cancelling; without this, its absence at
        // the end would prove nothing.
        EXPECT_TRUE(std::filesystem::exists(root.dir() + "/" + kUdid + "/Info.plist")) << mode;
        run.Cancel();
        // `outcome` is a plain variable written by the worker, so it may be read only after the
        // join.
        worker.join();
        EXPECT_EQ(outcome, DeviceBackupOutcome::Cancelled) << mode;
        EXPECT_FALSE(std::filesystem::exists(root.dir() + "/" + kUdid)) << mode;
    }
}

TEST(DeviceBackup, DevicesAreListedWithTheirNames)
{
    const struct {
        const char *mode;
        DeviceBackupOutcome outcome;
        std::vector<std::string> names;
    } cases[] = {
        {"ok", DeviceBackupOutcome::Done, {"Anna's Phone"}},
        // A device that has not trusted this computer yet does not tell its
        // name; it is still listed, by its id.
        {"trust", DeviceBackupOutcome::Done, {kUdid}},
        {"none", DeviceBackupOutcome::NoDevice, {}},
    };
    for (const auto &c : cases) {
        StandIns tools(c.mode);
        // None of the cases expects Failed, so the comparison below shows that the listing call
        // set the outcome itself.
        DeviceBackupOutcome outcome = DeviceBackupOutcome::Failed;
        std::string detail;
        std::vector<std::string> names;
        for (const ConnectedDevice &device : ListConnectedDevices(outcome, detail)) {
            EXPECT_EQ(device.udid, kUdid);
            names.push_back(device.name);
        }
        EXPECT_EQ(outcome, c.outcome) << c.mode;
        EXPECT_EQ(names, c.names) << c.mode;
    }
}

TEST(DeviceBackup, MissingToolsAndUnusableFoldersAreSaidBeforeAnythingRuns)
{
    TempFolder root("unusable");
    {
        // Here PATH is replaced by a folder that is still empty, so tools installed on the machine
        // are hidden too. The scope ends the override before StandIns reads PATH.
        ScopedEnv path("PATH", root.dir().c_str());
        EXPECT_FALSE(DeviceToolsInstalled());
        DeviceBackupOutcome outcome = DeviceBackupOutcome::Done;
        std::string detail;
        EXPECT_TRUE(ListConnectedDevices(outcome, detail).empty());
        EXPECT_EQ(outcome, DeviceBackupOutcome::ToolsMissing);
        DeviceBackupRun run(kUdid, root.dir());
        // The run is expected to stop before a tool prints anything, so no callback is supplied.
        EXPECT_EQ(run.Run(nullptr), DeviceBackupOutcome::ToolsMissing);
        EXPECT_NE(DeviceBackupOutcomeText(outcome).Find("libimobiledevice-utils"), wxNOT_FOUND);
    }
    StandIns tools("ok");
    // A plain file in the middle of a path: no folder can be created below it, whatever the user's
    // rights.
    WriteBytes(root / "a file", "");
    // Two rows pair a good id with an unusable folder, one below a plain file and one not
    // absolute. The other two pair a good folder with a bad id: the id becomes a folder name, so
    // "../escape" would lead out of the chosen folder.
    const struct {
        std::string udid;
        std::string folder;
        DeviceBackupOutcome outcome;
    } cases[] = {
        {kUdid, root / "a file/below", DeviceBackupOutcome::FolderUnusable},
        {kUdid, "relative/folder", DeviceBackupOutcome::FolderUnusable},
        {"../escape", root.dir(), DeviceBackupOutcome::NoDevice},
        {"", root.dir(), DeviceBackupOutcome::NoDevice},
    };
    for (const auto &c : cases) {
        DeviceBackupRun run(c.udid, c.folder);
        EXPECT_EQ(run.Run(nullptr), c.outcome) << c.udid << " into " << c.folder;
    }
    EXPECT_EQ(std::filesystem::directory_iterator(root.dir())->path().filename(), "a file");
}

TEST(DeviceBackup, ToolLinesGiveTheWholeBackupsProgressAndItsSteps)
{
    // A percentage counts where "Finished" follows it: "48% Finished" gives 48, but "2% (607.5
    // KB/38.3 MB)" is one file's progress and gives -1. So does 9999, which is out of range. A
    // line that means nothing to a person gives -1 and an empty step.
    const struct {
        const char *line;
        int percent;
        const char *step;
    } cases[] = {
        {"[=========================                         ]  48% Finished", 48, ""},
        {"[==================================================] 100% Finished", 100, ""},
        {"[=                                                 ]   2% (607.5 KB/38.3 MB)     ", -1, ""},
        {"[ ] 9999% Finished", -1, ""},
        {"Receiving files", -1, "Receiving files"},
        {"Requesting backup from device...", -1, "Waiting for the device"},
        {"Received 1234 files from device.", -1, "Finishing the backup"},
        {"Backup Successful.", -1, "The backup is complete."},
        {"Negotiated Protocol Version 2.1", -1, ""},
    };
    for (const auto &c : cases) {
        const BackupLine line = ReadBackupLine(c.line);
        EXPECT_EQ(line.percent, c.percent) << c.line;
        EXPECT_EQ(line.step, c.step) << c.line;
    }
}

TEST(DeviceBackup, WhatAPersonIsToldIsInTheirLanguage)
{
    const DeviceBackupOutcome outcomes[] = {DeviceBackupOutcome::Done,      DeviceBackupOutcome::ToolsMissing,
                                            DeviceBackupOutcome::NoDevice,  DeviceBackupOutcome::NotTrusted,
                                            DeviceBackupOutcome::Passcode,  DeviceBackupOutcome::DiskFull,
                                            DeviceBackupOutcome::Unplugged, DeviceBackupOutcome::FolderUnusable,
                                            DeviceBackupOutcome::Cancelled, DeviceBackupOutcome::Failed};
    // Collected before the catalogue is installed, because the text is looked up when it is asked
    // for. Index i here belongs to outcomes[i].
    std::vector<wxString> english;
    for (DeviceBackupOutcome outcome : outcomes)
        english.push_back(DeviceBackupOutcomeText(outcome, "/media/disk", "ERROR: odd"));

    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(RESTAVIO_TEST_CATALOGUES);
    // wxTranslations::Set takes ownership, so the object is not deleted here. Set(nullptr) at the
    // end destroys it and returns later tests to the untranslated texts.
    auto *translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("language"));
    for (size_t i = 0; i < english.size(); ++i) {
        const wxString german = DeviceBackupOutcomeText(outcomes[i], "/media/disk", "ERROR: odd");
        EXPECT_NE(german, english[i]) << i;
        EXPECT_FALSE(german.empty()) << i;
    }
    // Checked while German is active: the folder, the tool's own words and the package name have
    // to survive translation.
    EXPECT_NE(DeviceBackupOutcomeText(DeviceBackupOutcome::DiskFull, "/media/disk").Find("/media/disk"), wxNOT_FOUND);
    EXPECT_NE(DeviceBackupOutcomeText(DeviceBackupOutcome::Failed, "", "ERROR: odd").Find("ERROR: odd"), wxNOT_FOUND);
    EXPECT_NE(DeviceBackupOutcomeText(DeviceBackupOutcome::ToolsMissing).Find("libimobiledevice-utils"), wxNOT_FOUND);
    wxTranslations::Set(nullptr);
}
