// The platform part of the backup root: where the desktop sync program of
// each system keeps device backups for the current user.
#include "BackupRoot.h"

#include <cstdlib>

#if defined(_WIN32)
#include <shlobj.h>
#include <windows.h>
#include "ZVTool.h"
#else
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace zvib {

#if !defined(_WIN32)
namespace {

// A set, non-empty HOME wins over the user database; an empty result tells the caller that neither
// gave a folder.
std::string HomeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    // No HOME (services, cron): ask the user database.
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system names no size, hence the fallback.
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    struct passwd pw;
    struct passwd *found = nullptr;
    // A missing user also returns 0 but leaves `found` null, so both are checked. pw_dir points
    // into `buffer`, so it must be copied into the returned string before the buffer goes.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

// Turns "/home/a//" into "/home/a" but keeps a lone "/".
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace
#endif

// Gives the folder with a trailing separator, or an empty string when no base folder can be found.
std::string DefaultBackupRoot()
{
#if defined(_WIN32)
    wchar_t appData[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return std::string();
    // The cast relies on wchar_t being 16 bits wide on Windows.
    char *utf8 = ZVUnicode2Utf8(reinterpret_cast<const char16_t *>(appData));
    if (!utf8)
        return std::string();
    std::string root = std::string(utf8) + "\\Apple Computer\\MobileSync\\Backup\\";
    std::free(utf8);
    return root;
#elif defined(__APPLE__)
    const std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return WithoutTrailingSlashes(home) + "/Library/Application Support/MobileSync/Backup/";
#else
    std::string base;
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME counts as unset.
    if (dataHome && *dataHome) {
        base = dataHome;
    } else {
        const std::string home = HomeFolder();
        if (home.empty())
            return std::string();
        base = WithoutTrailingSlashes(home) + "/.local/share";
    }
    base = WithoutTrailingSlashes(base);
    // With "/" cleared, the result starts with one slash, not two.
    if (base == "/")
        base.clear();
    return base + "/Apple Computer/MobileSync/Backup/";
#endif
}

}  // namespace zvib
