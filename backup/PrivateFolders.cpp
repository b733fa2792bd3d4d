// The list of private temporary folders and their removal.
#include "PrivateFolders.h"

#include "../utility/ZVFileDescriptor.h"
#include "../utility/ZVTempFolders.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace zvib {

namespace {

std::mutex &ListMutex()
{
    static std::mutex m;
    return m;
}

// Each folder with the descriptor that holds its lock, closed as the folder
// leaves the list. Never destroyed, so the exit handlers find it whatever
// order statics go in.
std::map<std::string, ZVFileDescriptor> &Listed()
{
    static auto *folders = new std::map<std::string, ZVFileDescriptor>();
    return *folders;
}

void RemoveTree(const std::string &path)
{
    if (DIR *dir = opendir(path.c_str())) {
        std::vector<std::string> names;
        while (struct dirent *e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
        closedir(dir);
        for (const std::string &name : names)
            unlink((path + "/" + name).c_str());
    }
    rmdir(path.c_str());
}

void RemoveAllAtExit()
{
    RemoveAllPrivateFolders();
}

// Set once the exit handler ran: a task still running on another thread
// gets no new folder to write plaintext into.
bool g_closing = false;

}  // namespace

std::string MakePrivateFolder()
{
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        std::atexit(RemoveAllAtExit);
        std::at_quick_exit(RemoveAllAtExit);
    });
    // Named after this process (see ZVTempFolders.h), so that the program
    // also removes it on a fatal signal, and its next start after a crash.
    std::lock_guard<std::mutex> hold(ListMutex());
    int lock = -1;
    std::string path = g_closing ? std::string() : ZVMakePrivateTempFolder("db", &lock);
    ZVFileDescriptor held(lock);
    if (path.empty())
        return std::string();
    try {
        Listed().emplace(path, std::move(held));
    } catch (...) {
        RemoveTree(path);  // still locked: `held` closes after it
        return std::string();
    }
    return path;
}

void RemovePrivateFolder(const std::string &path)
{
    if (path.empty())
        return;
    RemoveTree(path);
    std::lock_guard<std::mutex> hold(ListMutex());
    const auto listed = Listed().find(path);
    if (listed == Listed().end())
        return;
    Listed().erase(listed);
}

void RemoveStalePrivateFolders()
{
    ZVRemoveStaleTempFolders();
}

void RemoveAllPrivateFolders()
{
    std::lock_guard<std::mutex> hold(ListMutex());
    g_closing = true;
    for (auto &[path, lock] : Listed()) {
        // A task on another thread may add a file between the unlinks and
        // the rmdir; the folder is gone once rmdir succeeds.
        for (int attempt = 0; attempt < 3 && ::access(path.c_str(), F_OK) == 0; ++attempt)
            RemoveTree(path);
        lock.Reset();
    }
    Listed().clear();
}

PrivateTempFolder::PrivateTempFolder() : path_(MakePrivateFolder()) {}

PrivateTempFolder::~PrivateTempFolder()
{
    RemovePrivateFolder(path_);
}

}  // namespace zvib
