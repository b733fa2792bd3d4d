// Running the libimobiledevice tools and reading what they print.
#include "DeviceBackup.h"
#include "TranslatedText.h"

#include <wx/intl.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a cancelled backup may take to end before it is pressed harder,
// in rounds of the read below (100 ms each).
constexpr int kReadMs = 100;
// SIGTERM follows about 10 seconds after the cancel (100 rounds of 100 ms), SIGKILL about 5
// seconds later. Only rounds without a line count, so a tool that keeps printing gets longer.
constexpr int kRoundsBeforeTerm = 100;
constexpr int kRoundsBeforeKill = 150;

// tolower needs a value in the range of unsigned char; a plain char from UTF-8 text can be
// negative.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Trimmed(const std::string &text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// The words must be given in lower case, as only the text has been lowered.
bool Has(const std::string &lower, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

// A situation the tool's line names, Failed when it names none. The tools
// print the lockdown error both as "error code -19" and as
// "Pairing dialog response pending (-19)", depending on their version; the
// device's own backup errors come as "ErrorCode 208: Device locked".
DeviceBackupOutcome SituationOf(const std::string &line)
{
    // The first group that matches decides, so the order of the tests matters. "ErrorCode 208:
    // Device locked" becomes "errorcode 208: device locked", passes the first two groups and gives
    // Passcode.
    const std::string l = Lower(line);
    if (Has(l, {"no device found", "device not found", "no device connected"}))
        return DeviceBackupOutcome::NoDevice;
    if (Has(l,
            {"pairing dialog response pending", "user denied pairing", "invalid host id", "trust dialog", "not paired",
             "error code -19", "(-19)", "error code -18", "(-18)", "error code -21", "(-21)"}))
        return DeviceBackupOutcome::NotTrusted;
    if (Has(l,
            {"password protected", "passcode", "device locked", "error code -17", "(-17)", "mberrordomain/208",
             "errorcode 208"}))
        return DeviceBackupOutcome::Passcode;
    if (Has(l,
            {"no space left", "insufficient free disk space", "not enough space", "mberrordomain/105", "errorcode 105"}))
        return DeviceBackupOutcome::DiskFull;
    if (Has(l,
            {"could not receive from mobilebackup2", "device disconnected", "device removed", "was disconnected",
             "broken pipe"}))
        return DeviceBackupOutcome::Unplugged;
    return DeviceBackupOutcome::Failed;
}

// Only picks the line to quote; Run decides on success from the exit status and the tool's success
// line.
bool IsErrorLine(const std::string &line)
{
    return Has(Lower(line), {"error", "failed", "could not", "aborted"});
}

bool WritableFolder(const std::string &folder)
{
    // Creates the folder and its missing parents as a side effect. The error is dropped because
    // the checks after it judge the result; making entries in a folder needs both write and search
    // permission.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool DeviceToolsInstalled()
{
    for (const char *tool : {"idevice_id", "ideviceinfo", "idevicebackup2"})
        if (FindOnPath(tool).empty())
            return false;
    return true;
}

// The id becomes an argument and, in BackupFolder, a folder name that Run may delete. Without
// slashes and dots it names one folder directly below the chosen one.
bool IsDeviceId(const std::string &udid)
{
    if (udid.empty() || udid.size() > 64)
        return false;
    return std::all_of(udid.begin(), udid.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

wxString DeviceBackupOutcomeText(DeviceBackupOutcome outcome, const std::string &folder, const std::string &detail)
{
    const wxString where = wxString::FromUTF8(folder.c_str());
    switch (outcome) {
    case DeviceBackupOutcome::Done: return _("The backup is complete.");
    case DeviceBackupOutcome::ToolsMissing:
        return wxString::Format(_("Making a backup needs the device tools, which are not installed. Install the "
                                  "Debian package %s (for example: sudo apt install %s), then try again."),
                                kDeviceToolsPackage, kDeviceToolsPackage);
    case DeviceBackupOutcome::NoDevice:
        return _("No device is connected. Connect the device with its cable, unlock it, and try again.");
    case DeviceBackupOutcome::NotTrusted:
        return Translated(wxTRANSLATE("The device asks whether to trust this computer. Unlock it, tap “Trust” and enter its "
                                      "passcode, then try again."));
    case DeviceBackupOutcome::Passcode:
        return _("The device is locked. Unlock it and enter its passcode when it asks, then try again.");
    case DeviceBackupOutcome::DiskFull:
        return wxString::Format(Translated(wxTRANSLATE("There is not enough free space for the backup in “%s”. Free some "
                                                       "space or choose another folder.")),
                                where);
    case DeviceBackupOutcome::Unplugged:
        return _("The device was disconnected during the backup. Connect it again and start the backup anew.");
    case DeviceBackupOutcome::FolderUnusable:
        return wxString::Format(
            Translated(wxTRANSLATE("The backup cannot be written to “%s”. Choose a folder you can write to.")), where);
    case DeviceBackupOutcome::Cancelled: return _("The backup was cancelled. The unfinished backup is not listed.");
    // Only Failed leaves the switch, to quote the tool's own words if there are any.
    case DeviceBackupOutcome::Failed: break;
    }
    if (detail.empty())
        return _("The backup did not finish.");
    return wxString::Format(_("The backup did not finish. The backup tool said: %s"), wxString::FromUTF8(detail.c_str()));
}

std::vector<ConnectedDevice> ListConnectedDevices(DeviceBackupOutcome &outcome, std::string &detail)
{
    std::vector<ConnectedDevice> devices;
    detail.clear();
    if (!DeviceToolsInstalled()) {
        outcome = DeviceBackupOutcome::ToolsMissing;
        return devices;
    }
    std::string listed;
    // Output and error text come back mixed, so the lines are sorted below: ids make devices, and
    // the first other line is kept as the detail. When the tool failed, no line is taken for an
    // id.
    const int status = RunToEnd({"idevice_id", "-l"}, listed);
    size_t start = 0;
    while (start < listed.size()) {
        size_t end = listed.find('\n', start);
        if (end == std::string::npos)
            end = listed.size();
        const std::string line = Trimmed(listed.substr(start, end - start));
        start = end + 1;
        if (status == 0 && IsDeviceId(line)) {
            // An id listed twice gives one entry, which starts with the id as its name and keeps
            // it when the name query below fails or says nothing.
            if (std::none_of(devices.begin(), devices.end(), [&](const ConnectedDevice &d) { return d.udid == line; }))
                devices.push_back({line, line});
        } else if (!line.empty() && detail.empty()) {
            detail = line;
        }
    }
    for (ConnectedDevice &device : devices) {
        std::string said;
        if (RunToEnd({"ideviceinfo", "-u", device.udid, "-k", "DeviceName"}, said) != 0)
            continue;
        const std::string name = Trimmed(said.substr(0, said.find('\n')));
        if (!name.empty())
            device.name = name;
    }
    outcome = devices.empty() ? DeviceBackupOutcome::NoDevice : DeviceBackupOutcome::Done;
    return devices;
}

// Gives either a percentage or a step, never both; text it does not know sets neither, and Run
// then reports nothing.
BackupLine ReadBackupLine(const std::string &text)
{
    BackupLine line;
    const std::string t = Trimmed(text);
    // "[=====     ]  48% Finished": the whole backup; the lines with sizes
    // after the percentage are one file's progress.
    const size_t bar = t.find(']');
    if (!t.empty() && t[0] == '[' && bar != std::string::npos) {
        const std::string rest = Trimmed(t.substr(bar + 1));
        const size_t percent = rest.find('%');
        // "[==   ] 48% Finished" leaves "Finished" after the sign and gives 48. A line with sizes
        // there sets nothing.
        if (percent != std::string::npos && Trimmed(rest.substr(percent + 1)) == "Finished") {
            const std::string digits = Trimmed(rest.substr(0, percent));
            // Three digits at most keep stoi in range, and a value such as 250 is cut to 100.
            if (!digits.empty() && digits.size() <= 3 && std::all_of(digits.begin(), digits.end(), ::isdigit))
                line.percent = std::min(100, std::stoi(digits));
        }
        return line;
    }
    const std::string l = Lower(t);
    // rfind with position 0 tests only the start of the line, so the same words further in cannot
    // set a step.
    if (l.rfind("starting backup", 0) == 0)
        line.step = _("Starting the backup");
    else if (l.rfind("requesting backup from device", 0) == 0)
        line.step = _("Waiting for the device");
    else if (l.rfind("receiving files", 0) == 0)
        line.step = _("Receiving files");
    else if (l.rfind("received ", 0) == 0 && l.find(" files from device") != std::string::npos)
        line.step = _("Finishing the backup");
    else if (l.rfind("moving ", 0) == 0 || l.rfind("removing ", 0) == 0 || l.rfind("copying ", 0) == 0)
        line.step = _("Putting the files in place");
    else if (l.rfind("backup successful", 0) == 0)
        line.step = _("The backup is complete.");
    return line;
}

DeviceBackupRun::DeviceBackupRun(std::string udid, std::string folder)
    : udid_(std::move(udid)), folder_(std::move(folder))
{
    // "/media/disk//" becomes "/media/disk"; a lone "/" stays, or the path would be empty and Run
    // would refuse it.
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string DeviceBackupRun::BackupFolder() const
{
    return folder_ + "/" + udid_;
}

void DeviceBackupRun::Cancel()
{
    // The flag is set before the signal. With no child yet Signal does nothing, but Run looks at
    // the flag again after Start and sends SIGINT itself, so a cancel during the start is not
    // lost.
    cancelled_ = true;
    child_.Signal(SIGINT);
}

DeviceBackupOutcome DeviceBackupRun::Run(const Progress &progress)
{
    detail_.clear();
    if (!DeviceToolsInstalled())
        return DeviceBackupOutcome::ToolsMissing;
    if (!IsDeviceId(udid_))
        return DeviceBackupOutcome::NoDevice;
    // The path must be absolute. The test also creates the folder, so it comes after the checks
    // that change nothing on disk.
    if (folder_.empty() || folder_[0] != '/' || !WritableFolder(folder_))
        return DeviceBackupOutcome::FolderUnusable;
    const std::string target = BackupFolder();
    std::error_code ignored;
    // Asked before the tool starts, which creates this folder itself; the clean-up at the end
    // depends on the answer.
    const bool existed = std::filesystem::exists(target, ignored);
    if (cancelled_)
        return DeviceBackupOutcome::Cancelled;
    if (!child_.Start({"idevicebackup2", "-u", udid_, "backup", "--full", folder_}))
        return DeviceBackupOutcome::ToolsMissing;
    // A cancel that came while the tool was being started.
    if (cancelled_)
        child_.Signal(SIGINT);

    bool succeeded = false;
    DeviceBackupOutcome situation = DeviceBackupOutcome::Failed;
    int roundsSinceCancel = 0;
    std::string text;
    while (!child_.Ended()) {
        if (child_.ReadLine(text, kReadMs)) {
            // Exit status 0 alone is not enough: the outcome is Done only if this line came too.
            if (Lower(Trimmed(text)).rfind("backup successful", 0) == 0)
                succeeded = true;
            const DeviceBackupOutcome said = SituationOf(text);
            // The first situation named is the cause; later lines are its echo.
            if (said != DeviceBackupOutcome::Failed && situation == DeviceBackupOutcome::Failed)
                situation = said;
            if (IsErrorLine(text) && detail_.empty())
                detail_ = Trimmed(text);
            const BackupLine line = ReadBackupLine(text);
            // The callback runs on the thread that called Run, so a slow one delays the reading.
            if (progress && (line.percent >= 0 || !line.step.empty()))
                progress(line);
            continue;
        }
        if (!cancelled_)
            continue;
        // The tool ends a cancelled backup itself; one that does not is
        // pressed harder.
        ++roundsSinceCancel;
        // Equality sends each signal once, though the count goes on rising.
        if (roundsSinceCancel == kRoundsBeforeTerm)
            child_.Signal(SIGTERM);
        else if (roundsSinceCancel == kRoundsBeforeKill)
            child_.Signal(SIGKILL);
    }
    // The output can close before the process ends, so the status is collected here, and this
    // blocks until then.
    const int status = child_.Wait();

    DeviceBackupOutcome outcome = DeviceBackupOutcome::Done;
    // A cancel counts even when the tool finished successfully in the meantime.
    if (cancelled_)
        outcome = DeviceBackupOutcome::Cancelled;
    else if (status != 0 || !succeeded)
        outcome = situation;
    // A folder that was there before may hold an earlier backup and is left alone; one made during
    // this run is removed with all it holds.
    if (outcome != DeviceBackupOutcome::Done && !existed)
        std::filesystem::remove_all(target, ignored);
    return outcome;
}
