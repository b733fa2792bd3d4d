// Lists the default root and the chosen folders through the library.
#include "BackupListing.h"

#include "BackupFolders.h"
#include "Events.h"
#include "PlistText.h"
#include "RecoveryService.h"
#include "TaskThread.h"
#include "ZV_IB.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

bool IsFolder(const std::string &path)
{
    // stat follows links, so a link that leads to a folder counts as one.
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadableFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The folder with links and dots resolved, so that a backup reached through
// two chosen folders is listed once; the text itself when it cannot be.
std::string Key(const std::string &folder)
{
    // With a null buffer realpath allocates the result itself, which is why it is freed below.
    char *resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved)
        return folder;
    std::string key(resolved);
    std::free(resolved);
    // A resolved key ends in one slash, whichever way the folder was written; the root already has
    // it.
    if (key.empty() || key.back() != '/')
        key.push_back('/');
    return key;
}

std::string DefaultRoot(DataRecoveryService *service)
{
    if (!service || !service->BackupRootFolder)
        return std::string();
    std::string root(256, '\0');
    int32_t length = service->BackupRootFolder(&root[0], int32_t(root.size()));
    // A length that does not fit under the buffer's size means the path was cut. For 300 bytes the
    // first call has 256, the second gets 301, and 300 then fits with its closing null.
    if (length >= int32_t(root.size())) {
        root.assign(size_t(length) + 1, '\0');
        length = service->BackupRootFolder(&root[0], int32_t(root.size()));
    }
    // Nothing reported, an error, or a path that still does not fit on the second try: all count
    // as having no root.
    if (length <= 0 || length >= int32_t(root.size()))
        return std::string();
    root.resize(size_t(length));
    return root;
}

std::string ProductVersionOf(DataRecoveryService *service, BackupEntry *entry)
{
    if (!service || !service->ProductVersion)
        return std::string();
    char version[64];
    const int32_t length = service->ProductVersion(entry, version, int32_t(sizeof version));
    // Longer than any system version: not one worth showing.
    return length > 0 && length < int32_t(sizeof version) ? std::string(version, size_t(length)) : std::string();
}

// The bytes of the regular files under the folder; links are not followed
// and what cannot be read counts nothing.
uint64_t BytesUnder(const std::string &folder)
{
    namespace fs = std::filesystem;
    uint64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // Errors go into the variable instead of being thrown. One that stops the walk leaves the sum
    // reached so far, so the size can be too low but the listing goes on.
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!fs::is_regular_file(it->symlink_status(statError)))
            continue;
        // On failure file_size returns the largest possible number, so the size may be added only
        // after the error was checked.
        const uintmax_t size = it->file_size(statError);
        if (!statError)
            total += size;
    }
    return total;
}

// Needs the whole folder walked for its size, which can take long for a big backup; another reason
// to list on a worker.
Device *MakeDevice(DataRecoveryService *service, BackupEntry *entry)
{
    auto *device = new Device;
    device->name = Utf8ToText(entry->deviceName);
    // A backup without its name still needs a row a person can tell apart.
    if (device->name.empty() && entry->folder)
        device->name = FolderText(FolderName(entry->folder));
    device->backupDate = Utf8ToText(entry->lastBackupDate);
    device->serialNumber = Utf8ToText(entry->serialNumber);
    device->productVersion = Utf8ToText(ProductVersionOf(service, entry).c_str());
    if (entry->folder)
        device->sizeOnDisk = BytesUnder(entry->folder);
    device->encrypted = entry->isEncrypted;
    // The device only borrows the entry. The list that holds it must outlive the device, so both
    // destructors below delete devices before they free lists.
    device->entry = entry;
    return device;
}

// A missing entry or date reads as "", so two undated listings of a backup compare as unchanged.
std::string DateOf(const BackupEntry *entry)
{
    return entry && entry->lastBackupDate ? entry->lastBackupDate : "";
}

void FreeOne(DataRecoveryService *service, BackupEntry *entry)
{
    // Cut loose from its neighbours, the entry is a list of one, and the entries after it stay
    // valid for the loop that is still walking them.
    entry->next = nullptr;
    service->FreeBackupList(entry);
}

void QueueListing(wxEvtHandler *sink, std::unique_ptr<BackupListing> listing)
{
    // Without a receiver the listing is freed here, along with its devices and lists, when the
    // pointer goes out of scope.
    if (!sink)
        return;
    auto *event = new SkThreadEvent(wxEVT_THREAD, TASK_LIST_DONE);
    // Ownership passes to the event's payload; whoever handles the event has to take the listing
    // over.
    event->payload = listing.release();
    wxQueueEvent(sink, event);
}

}  // namespace

std::string DefaultBackupRoot()
{
    return DefaultRoot(GetRecoveryService());
}

BackupListing::~BackupListing()
{
    // After BackupStore::Adopt the fresh pointers are null and the lists are empty, so an adopted
    // listing frees nothing the store now owns.
    for (ListedBackup &backup : backups)
        delete backup.fresh;
    DataRecoveryService *service = GetRecoveryService();
    for (BackupEntry *list : lists)
        if (service)
            service->FreeBackupList(list);
}

// Works in two passes: first it gathers the folders to search, each real folder once, then it
// lists them and drops backups already met. A known backup with an unchanged date yields only its
// key, and its entry is freed.
std::unique_ptr<BackupListing> ListBackupFolders(const ListingRequest &request)
{
    auto listing = std::make_unique<BackupListing>();
    DataRecoveryService *service = GetRecoveryService();

    SearchedFolder root;
    root.path = DefaultRoot(service);
    root.isDefault = true;
    // Entered even when its path is empty, so the first element is the default root in every
    // listing; the second pass then marks it missing.
    listing->searched.push_back(root);
    std::set<std::string> searchedKeys;
    if (!root.path.empty())
        searchedKeys.insert(Key(root.path));
    // Only folders that exist are compared by key. One that is gone keeps its place in the result,
    // so that it can be reported as missing.
    for (const std::string &folder : request.chosen) {
        SearchedFolder chosen;
        chosen.path = folder;
        // A chosen folder that is the root itself is searched once.
        if (IsFolder(folder) && !searchedKeys.insert(Key(folder + "/")).second)
            continue;
        listing->searched.push_back(chosen);
    }

    // Shared by all folders: a backup reachable through two of them is listed under the first.
    std::set<std::string> listed;
    for (SearchedFolder &folder : listing->searched) {
        folder.missing = !IsFolder(folder.path);
        if (folder.missing || !service)
            continue;
        BackupEntry *list = folder.isDefault
            ? service->ListBackups()
            : (service->ListBackupsIn ? service->ListBackupsIn(folder.path.c_str()) : nullptr);
        // Keeps the entries that are new to the list; the rest go back at once.
        BackupEntry *kept = nullptr;
        // Points at the link the next kept entry is to be written into. With A, B, C in the list
        // and B already known, A goes into kept and C into A's next.
        BackupEntry **tail = &kept;
        for (BackupEntry *entry = list; entry;) {
            // Read before the entry is freed or unlinked below; afterwards its next is no longer
            // usable.
            BackupEntry *next = entry->next;
            // Counted before the test for repeats, so a folder holding only backups listed
            // elsewhere does not look empty.
            ++folder.backups;
            const std::string key = Key(entry->folder ? entry->folder : "");
            if (!listed.insert(key).second) {
                FreeOne(service, entry);
            } else {
                ListedBackup backup;
                backup.key = key;
                const auto known = request.known.find(key);
                // The same key with another date means the backup was made again: it gets a new
                // Device, and what was scanned of the old one is not carried over.
                if (known != request.known.end() && known->second == DateOf(entry)) {
                    FreeOne(service, entry);
                } else {
                    entry->next = nullptr;
                    *tail = entry;
                    tail = &entry->next;
                    backup.fresh = MakeDevice(service, entry);
                }
                listing->backups.push_back(backup);
            }
            entry = next;
        }
        // If every entry was freed there is no list left to own.
        if (kept)
            listing->lists.push_back(kept);
    }
    return listing;
}

void RunListingTask(void *context)
{
    std::unique_ptr<ListingRequest> request(static_cast<ListingRequest *>(context));
    QueueListing(request->sink, ListBackupFolders(*request));
}

// The request passes to the task whatever the return value, so the caller must not use or delete
// it afterwards. False means the listing was already done on the calling thread, not that it
// failed.
bool StartListingTask(ListingRequest *request, unsigned stackSize)
{
    auto *thread = new TaskThread(request, RunListingTask);
    if (thread->Create(stackSize) == wxTHREAD_NO_ERROR && thread->Run() == wxTHREAD_NO_ERROR)
        return true;
    // A thread that never ran may be deleted; the list is read here instead.
    thread->context = nullptr;
    delete thread;
    RunListingTask(request);
    return false;
}

bool BackupStillReadable(const Device &device)
{
    if (!device.entry || !device.entry->folder)
        return false;
    const std::string folder = device.entry->folder;
    // Listing a folder's names needs the read right and opening files in it the execute right, so
    // both are asked for.
    if (!IsFolder(folder) || ::access(folder.c_str(), R_OK | X_OK) != 0)
        return false;
    // The names are appended without a separator, so the entry's folder has to end in a slash.
    if (!IsReadableFile(folder + "Info.plist") || !IsReadableFile(folder + "Manifest.plist"))
        return false;
    // Either form of the file index is enough; a backup has one or the other depending on the
    // system version that made it.
    return IsReadableFile(folder + "Manifest.db") || IsReadableFile(folder + "Manifest.mbdb");
}

BackupStore::~BackupStore()
{
    for (auto &device : devices_)
        delete device.second;
    DataRecoveryService *service = GetRecoveryService();
    for (BackupEntry *list : lists_)
        if (service)
            service->FreeBackupList(list);
}

std::vector<Device *> BackupStore::Adopt(BackupListing &listing)
{
    std::vector<Device *> shown;
    for (ListedBackup &backup : listing.backups) {
        if (backup.fresh) {
            devices_.emplace_back(backup.key, backup.fresh);
            shown.push_back(backup.fresh);
            // The store deletes this device from now on; left set, the pointer would be deleted by
            // the listing as well.
            backup.fresh = nullptr;
            continue;
        }
        // The newest device of that key: an older one was replaced when its
        // backup was made again.
        for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) {
            // If no device has the key, the backup is left out of the answer. That happens when a
            // request names known backups this store never adopted.
            if (it->first == backup.key) {
                shown.push_back(it->second);
                break;
            }
        }
    }
    lists_.insert(lists_.end(), listing.lists.begin(), listing.lists.end());
    // The same handover as for the devices: the lists now belong to the store, and the listing
    // must not free them.
    listing.lists.clear();
    return shown;
}

std::map<std::string, std::string> BackupStore::Known(const std::vector<Device *> &shown) const
{
    std::map<std::string, std::string> known;
    // Matches by pointer, not by key. A backup made again has two devices under one key, and only
    // the shown one may supply the date the next listing compares with.
    for (const auto &device : devices_)
        for (Device *s : shown)
            if (s == device.second)
                known[device.first] = DateOf(device.second->entry);
    return known;
}
