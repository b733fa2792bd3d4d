// The list of private temporary folders and their removal.
#include "PrivateFolders.h"

#include "../utility/ZVTempFolders.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace zvib {

namespace {

std::mutex &ListMutex()
{
    static std::mutex m;
    return m;
}

// Never destroyed, so the exit handlers find it whatever order statics go in.
std::set<std::string> &Listed()
{
    static auto *folders = new std::set<std::string>();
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
    std::string path = g_closing ? std::string() : ZVMakePrivateTempFolder("db");
    if (path.empty())
        return std::string();
    try {
        Listed().insert(path);
    } catch (...) {
        rmdir(path.c_str());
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
    Listed().erase(path);
}

void RemoveAllPrivateFolders()
{
    std::lock_guard<std::mutex> hold(ListMutex());
    g_closing = true;
    for (const std::string &path : Listed()) {
        // A task on another thread may add a file between the unlinks and
        // the rmdir; the folder is gone once rmdir succeeds.
        for (int attempt = 0; attempt < 3 && ::access(path.c_str(), F_OK) == 0; ++attempt)
            RemoveTree(path);
    }
    Listed().clear();
}

}  // namespace zvib
