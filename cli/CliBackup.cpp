// Making a device backup from the command line.
#include "CliBackup.h"

#include "BackupFolders.h"
#include "BackupListing.h"
#include "CliOptions.h"
#include "CliProgress.h"
#include "DeviceBackup.h"
#include "ExportItems.h"
#include "RecoveryService.h"
#include "ZV_IB.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Backs up one connected device and turns each way that can end into an exit status. MakeBackup
// checks the arguments and tools, settles the folder and the device, then runs a DeviceBackupRun
// whose output lines feed the progress display. While the run lasts, CancelOnSignals publishes it
// in the shared pointer that the signal handler reads. Errors go to standard error through Fail,
// whose result the callers return at once.
enum ExitCode { kCompleted = 0, kFailed = 1, kUsage = 2 };

// The run a Ctrl-C or a SIGTERM cancels; Cancel() only stores a flag and
// sends a signal, which is safe in a handler.
std::atomic<DeviceBackupRun *> running{nullptr};

extern "C" void CancelRunning(int)
{
    // Loaded once, so the pointer that is tested is the one that is used.
    if (DeviceBackupRun *run = running.load())
        run->Cancel();
}

// Restores the signals' old handlers however the backup ends.
class CancelOnSignals {
public:
    explicit CancelOnSignals(DeviceBackupRun &run)
    {
        // Published before the handlers are installed, so a signal that arrives at once already
        // finds its run. The destructor goes the other way round: old handlers first, then null.
        running = &run;
        struct sigaction action {};
        action.sa_handler = CancelRunning;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~CancelOnSignals()
    {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        running = nullptr;
    }
    CancelOnSignals(const CancelOnSignals &) = delete;
    CancelOnSignals &operator=(const CancelOnSignals &) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

int Fail(int status, const wxString &text, const std::string &detail = std::string())
{
    std::fprintf(stderr, "restavio-cli: %s\n", Utf8(text).c_str());
    if (!detail.empty())
        std::fprintf(stderr, "restavio-cli: the device tool said: %s\n", detail.c_str());
    return status;
}

// DefaultBackupRoot() is called while a service is registered. The service is unregistered before
// it is freed, so the global never points to freed memory.
std::string DefaultRoot()
{
    DataRecoveryService *service = CreateDataRecoveryService();
    SetRecoveryService(service);
    std::string root = DefaultBackupRoot();
    SetRecoveryService(nullptr);
    if (service)
        FreeiDeviceBackupService(service);
    return root;
}

}  // namespace

int MakeBackup(const CliOptions &o)
{
    if (!o.udid.empty() && !IsDeviceId(o.udid))
        return Fail(kUsage, "\"" + o.udid + "\" is not a device id (see idevice_id -l)");
    if (!DeviceToolsInstalled())
        return Fail(kUsage, DeviceBackupOutcomeText(DeviceBackupOutcome::ToolsMissing));
    const std::string root = WithoutTrailingSeparators(o.root.empty() ? DefaultRoot() : o.root);
    if (root.empty())
        return Fail(kUsage, "no backup folder is known; give one with --root");

    DeviceBackupOutcome outcome = DeviceBackupOutcome::Failed;
    std::string detail;
    const std::vector<ConnectedDevice> devices = ListConnectedDevices(outcome, detail);
    if (outcome == DeviceBackupOutcome::ToolsMissing)
        return Fail(kUsage, DeviceBackupOutcomeText(outcome));
    // A given id must match exactly; without one, a device is taken only if it is the sole one.
    // Two devices and no --udid leave this null and lead to the list below, while an id that is
    // not connected ends as NoDevice. The pointer refers into devices, which must outlive it.
    const ConnectedDevice *device = nullptr;
    for (const ConnectedDevice &d : devices)
        if (d.udid == o.udid || (o.udid.empty() && devices.size() == 1))
            device = &d;
    if (!device && o.udid.empty() && devices.size() > 1) {
        std::string listed;
        for (const ConnectedDevice &d : devices)
            listed += "\n  " + d.udid + "  " + d.name;
        return Fail(kUsage, "more than one device is connected; choose one with --udid:" + listed);
    }
    if (!device)
        return Fail(kFailed, DeviceBackupOutcomeText(DeviceBackupOutcome::NoDevice), detail);

    DeviceBackupRun run(device->udid, root);
    std::printf("Backing up %s (%s) into %s\n", device->name.c_str(), device->udid.c_str(), run.BackupFolder().c_str());
    std::fflush(stdout);
    Progress progress;
    // Both values live outside the callback because a line may carry just one of them. After a
    // line with 40 percent, a line with percent -1 and a new step still shows 40% beside that
    // step.
    int percent = 0;
    std::string step;
    {
        // The inner block puts the old signal handlers back as soon as the run ends, before the
        // outcome is reported.
        CancelOnSignals cancelOnSignals(run);
        outcome = run.Run([&](const BackupLine &line) {
            if (line.percent >= 0)
                percent = line.percent;
            if (!line.step.empty())
                step = Utf8(line.step);
            progress.Show(std::to_string(percent) + "% " + step);
        });
    }
    progress.Done();
    // Missing tools give status 2, other failures and a cancelled run 1. For Failed the detail
    // goes only into the outcome text, so Fail is given none to print on a line of its own.
    if (outcome != DeviceBackupOutcome::Done)
        return Fail(outcome == DeviceBackupOutcome::ToolsMissing ? kUsage : kFailed,
                    DeviceBackupOutcomeText(outcome, root, run.Detail()),
                    outcome == DeviceBackupOutcome::Failed ? std::string() : run.Detail());
    // A folder of the user's own is listed from now on, by the window too.
    if (!o.root.empty())
        RememberBackupFolder(root);
    std::printf("Backup complete: %s\n", run.BackupFolder().c_str());
    return kCompleted;
}
