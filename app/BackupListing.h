// Reading the backup list off the window thread: the program's own backup
// root and the folders the user added, each backup once, and the store that
// keeps what was listed for the rest of the run.
#ifndef RESTAVIO_BACKUP_LISTING_H
#define RESTAVIO_BACKUP_LISTING_H

#include "ItemModel.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxEvtHandler;

// One folder the listing looked in.
struct SearchedFolder {
    std::string path;        // as the file system names it
    bool isDefault = false;  // the program's own backup root
    bool missing = false;    // not there, or not a folder
    int backups = 0;         // backups found in it (also those found elsewhere first)
};

// One backup of a listing, in list order.
struct ListedBackup {
    std::string key;          // the folder with links resolved: the same backup has one key
    Device *fresh = nullptr;  // a new Device; null when a known one was found unchanged
};

// What a listing found. Owns its fresh devices and new lists until a store
// adopts them.
struct BackupListing {
    BackupListing() = default;
    ~BackupListing();
    BackupListing(const BackupListing &) = delete;
    BackupListing &operator=(const BackupListing &) = delete;

    std::vector<SearchedFolder> searched;  // the default root first, then the chosen folders
    std::vector<ListedBackup> backups;
    std::vector<BackupEntry *> lists;  // the library's lists the fresh devices point into
};

// What to list and what is listed already.
struct ListingRequest {
    wxEvtHandler *sink = nullptr;     // receiver of TASK_LIST_DONE (payload: BackupListing)
    std::vector<std::string> chosen;  // folders the user added
    // key -> backup date text of the backups shown now; one found again with
    // the same date keeps its Device (and what was scanned of it).
    std::map<std::string, std::string> known;
};

// Lists on the calling thread (the task's work; tests call it directly).
// Needs the recovery service; without one every folder is searched in vain.
std::unique_ptr<BackupListing> ListBackupFolders(const ListingRequest &request);

// The task function (owns the request) and its starter. Without a thread the
// starter lists on the calling thread and still queues the result; returns
// false then.
void RunListingTask(void *request);
bool StartListingTask(ListingRequest *request, unsigned stackSize = 0);

// The program's own backup root ("…/" ending in a slash; RESTAVIO_BACKUP_ROOT
// when set), where a new backup goes by default; "" without the library.
std::string DefaultBackupRoot();

// True while the files the library read the backup from are still there and
// readable: a backup that vanished after it was listed is not scanned.
bool BackupStillReadable(const Device &device);

// The devices and library lists of the run. Devices stay alive as long as
// the store (screens keep pointers to them), also once they leave the list.
class BackupStore {
public:
    BackupStore() = default;
    ~BackupStore();  // deletes the devices, then frees the lists
    BackupStore(const BackupStore &) = delete;
    BackupStore &operator=(const BackupStore &) = delete;

    // Takes the fresh devices and lists of a listing and answers the
    // devices in its order (known ones by their key).
    std::vector<Device *> Adopt(BackupListing &listing);
    // key -> date of the given devices, for the next request.
    std::map<std::string, std::string> Known(const std::vector<Device *> &shown) const;

private:
    std::vector<std::pair<std::string, Device *>> devices_;
    std::vector<BackupEntry *> lists_;
};

#endif
