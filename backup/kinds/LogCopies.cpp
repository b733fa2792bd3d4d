// Private copies of databases with their logs, shared per manifest.
#include "LogCopies.h"

#include "../../utility/ZVTool.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace zvib {

namespace {

// Copies at most the size the source had when opened, so a file that
// grows meanwhile cannot fill the temporary folder.
bool CopyFile(const std::string &from, const std::string &to)
{
    uint64_t left = 0;
    ZVFile in(ZVOpenPlainFile(from.c_str(), nullptr, &left));
    if (!in)
        return false;
    ZVFile out(ZVOpenFile(to.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buf(1 << 16);
    size_t n;
    while (left > 0 && (n = std::fread(buf.data(), 1, size_t(std::min<uint64_t>(buf.size(), left)), in.get())) > 0) {
        if (std::fwrite(buf.data(), 1, n, out.get()) != n)
            return false;
        left -= n;
    }
    if (std::ferror(in.get()))
        return false;
    return std::fclose(out.release()) == 0;
}

// Log copies shared by the categories of one backup list, per manifest.
struct CopyKey {
    std::string main, wal;
    uint64_t mainSize, walSize;
    int64_t mainTime, walTime;
    bool operator<(const CopyKey &o) const
    {
        return std::tie(main, wal, mainSize, walSize, mainTime, walTime) <
            std::tie(o.main, o.wal, o.mainSize, o.walSize, o.mainTime, o.walTime);
    }
};

std::mutex copiesMutex;
std::map<const Mbdb *, std::map<CopyKey, std::shared_ptr<PrivateTempFolder>>> copies;

CopyKey KeyOf(const std::string &main, const std::string &wal)
{
    struct stat a {
    }, b{};
    ::stat(main.c_str(), &a);
    ::stat(wal.c_str(), &b);
    return {main, wal, uint64_t(a.st_size), uint64_t(b.st_size), int64_t(a.st_mtime), int64_t(b.st_mtime)};
}

// Room for the copy, with a margin for SQLite's index beside it.
bool RoomFor(const std::string &folder, uint64_t bytes)
{
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0)
        return true;  // cannot tell: the copy itself will fail if it must
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize) >= bytes + (4u << 20);
}

// A new copy of the pair, or null when there is no room or it failed.
std::shared_ptr<PrivateTempFolder> MakeLogCopy(const std::string &mainPath, const std::string &walPath)
{
    auto folder = std::make_shared<PrivateTempFolder>();
    if (!folder->ok() || !RoomFor(folder->path(), ZVGetFileSize(mainPath.c_str()) + ZVGetFileSize(walPath.c_str())))
        return nullptr;
    const std::string copy = folder->path() + "/db";
    if (!CopyFile(mainPath, copy) || !CopyFile(walPath, copy + "-wal"))
        return nullptr;
    return folder;
}

}  // namespace

std::shared_ptr<PrivateTempFolder> LogCopy(const std::string &mainPath, const std::string &walPath, const Mbdb *owner)
{
    if (!owner)
        return MakeLogCopy(mainPath, walPath);
    const CopyKey key = KeyOf(mainPath, walPath);
    // Held while copying, so two categories never copy the same pair.
    std::lock_guard<std::mutex> lock(copiesMutex);
    auto &mine = copies[owner];
    auto found = mine.find(key);
    if (found != mine.end())
        return found->second;
    std::shared_ptr<PrivateTempFolder> folder = MakeLogCopy(mainPath, walPath);
    if (folder)
        mine[key] = folder;
    return folder;
}

void ReleaseLogCopies(const Mbdb *manifest)
{
    std::map<CopyKey, std::shared_ptr<PrivateTempFolder>> gone;
    std::lock_guard<std::mutex> lock(copiesMutex);
    auto it = copies.find(manifest);
    if (it != copies.end()) {
        gone.swap(it->second);
        copies.erase(it);
    }
}

}  // namespace zvib
