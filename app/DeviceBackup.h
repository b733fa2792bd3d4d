// Making a device backup with the libimobiledevice tools: finding the
// connected devices, running the backup with its progress, cancelling it,
// and what a person is told when it fails. No window here: the backup list's
// dialog and the command line both drive it.
#ifndef RESTAVIO_DEVICE_BACKUP_H
#define RESTAVIO_DEVICE_BACKUP_H

#include "ChildProcess.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

enum class DeviceBackupOutcome {
    Done,
    ToolsMissing,  // idevice_id, ideviceinfo or idevicebackup2 not on $PATH
    NoDevice,      // none connected, or not the one asked for
    NotTrusted,    // the device asks (or refused) to trust this computer
    Passcode,      // the device is locked and wants its passcode
    DiskFull,      // no room for the backup
    Unplugged,     // the device went away during the backup
    FolderUnusable,
    Cancelled,
    Failed,  // anything else; the tool's last words are kept
};

struct ConnectedDevice {
    std::string udid;
    std::string name;  // the udid when the device does not tell its name
};

// The Debian package that holds the tools.
constexpr const char kDeviceToolsPackage[] = "libimobiledevice-utils";

// True when all three tools are found on $PATH.
bool DeviceToolsInstalled();

// The sentence for an outcome in the current language; `folder` is named by
// FolderUnusable, `detail` (the tool's own words) by Failed.
wxString DeviceBackupOutcomeText(DeviceBackupOutcome outcome, const std::string &folder = std::string(),
                                 const std::string &detail = std::string());

// The connected devices with their names, in the order the tool lists them.
// `outcome` is Done when there is at least one, otherwise why there is none
// (ToolsMissing, NoDevice); `detail` keeps the tool's error line.
std::vector<ConnectedDevice> ListConnectedDevices(DeviceBackupOutcome &outcome, std::string &detail);

// A device id as the tools print it: letters, digits and '-' only, so that
// it is safe as a folder name and an argument.
bool IsDeviceId(const std::string &udid);

// What one line of the backup tool says, for those who show progress.
struct BackupLine {
    int percent = -1;  // the whole backup's progress when the line gives it
    wxString step;     // a step of the backup in the current language, or empty
};
BackupLine ReadBackupLine(const std::string &line);

// One backup of one device into `<folder>/<udid>/`.
class DeviceBackupRun {
public:
    using Progress = std::function<void(const BackupLine &line)>;

    DeviceBackupRun(std::string udid, std::string folder);

    // Runs the whole backup on the calling thread, calling `progress` for
    // each line that tells something. A backup that does not finish and
    // whose device folder this run made leaves no folder behind, so that it
    // is never listed as a backup.
    DeviceBackupOutcome Run(const Progress &progress);
    // Asks the running backup to stop; safe from any thread. The tool gets
    // SIGINT, then SIGTERM when it does not end, then SIGKILL.
    void Cancel();

    // The device's backup folder: `<folder>/<udid>`.
    std::string BackupFolder() const;
    // The tool's last error line, for Failed.
    const std::string &Detail() const { return detail_; }

private:
    std::string udid_;
    std::string folder_;
    std::string detail_;
    std::atomic<bool> cancelled_{false};
    ChildProcess child_;
};

#endif
