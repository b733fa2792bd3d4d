// The output folder check shared by the window and the command line.
#include "OutputFolder.h"

#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a path into its absolute form with links, "." and ".." resolved. realpath needs every
// component to exist; on failure the result is empty and errno still holds the reason, which
// MakeOutputFolder reads.
std::string RealPath(const std::string &path)
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// A comparison of text alone, so both paths must be resolved first. Requiring a '/' right after
// the prefix keeps "/a/bc" from counting as inside "/a/b".
bool IsSameOrInside(const std::string &path, const std::string &folder)
{
    // Without this, an empty folder would be a prefix of every absolute path and match them all.
    if (folder.empty())
        return false;
    // The root needs its own case: in "/home" the character after the prefix "/" is 'h', not a
    // slash.
    if (path == folder || folder == "/")
        return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string Parent(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `real` is a resolved path.
bool IsAmongBackups(const std::string &real, const std::vector<std::string> &backupFolders)
{
    for (const std::string &backup : backupFolders) {
        const std::string backupReal = RealPath(backup);
        if (backupReal.empty())
            continue;
        // The folder of the backups counts as a whole: a folder made in it
        // sits among the backups and may be taken for one.
        if (IsSameOrInside(real, backupReal) || IsSameOrInside(real, Parent(backupReal)))
            return true;
    }
    return false;
}

}  // namespace

FolderProblem MakeOutputFolder(const std::string &folder, const std::vector<std::string> &backupFolders, int &error)
{
    error = 0;
    // The longest part that exists, and the names below it to make.
    std::string existing = folder;
    std::vector<std::string> missing;
    struct stat st {};
    // Climbs one level per round, gathering names deepest first: for "/a/b/c" with only "/a"
    // there, missing becomes c, b and existing ends as "/a".
    while (!existing.empty() && ::stat(existing.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = errno;
            return FolderProblem::Missing;
        }
        const size_t slash = existing.rfind('/');
        const std::string name = slash == std::string::npos ? existing : existing.substr(slash + 1);
        // The names to make are plain: no link or ".." can lead the folder
        // somewhere the check below did not look.
        if (name == "." || name == "..") {
            error = EINVAL;
            return FolderProblem::Missing;
        }
        // A trailing or doubled slash gives an empty name, which is no level to make.
        if (!name.empty())
            missing.push_back(name);
        // Cutting "/x" must leave "/", not an empty string, or the path would be taken for a
        // relative one.
        existing = slash == std::string::npos ? std::string() : existing.substr(0, slash == 0 ? 1 : slash);
    }
    // An existing path of any type ends here, as does an empty one; whether it is a usable
    // directory is left to CheckOutputFolder.
    if (missing.empty())
        return FolderProblem::None;
    // A relative path with no existing part starts from the current directory.
    std::string path = RealPath(existing.empty() ? "." : existing);
    if (path.empty()) {
        error = errno ? errno : ENOENT;
        return FolderProblem::Missing;
    }
    // realpath cannot resolve what does not exist yet, so the final path is the resolved parent
    // plus the plain names, checked before the first mkdir.
    std::string whole = path;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name)
        whole += (whole == "/" ? "" : "/") + *name;
    if (IsAmongBackups(whole, backupFolders))
        return FolderProblem::InsideBackup;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        path += (path == "/" ? "" : "/") + *name;
        // EEXIST is accepted, since the level may have appeared after the stat above.
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            error = errno;
            return FolderProblem::Missing;
        }
    }
    return FolderProblem::None;
}

FolderProblem CheckOutputFolder(const std::string &folder, const std::vector<std::string> &backupFolders)
{
    const std::string real = RealPath(folder);
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FolderProblem::Missing;
    if (IsAmongBackups(real, backupFolders))
        return FolderProblem::InsideBackup;
    // Making a file in a directory takes both write and search permission.
    if (::access(real.c_str(), W_OK | X_OK) != 0)
        return FolderProblem::NotWritable;
    return FolderProblem::None;
}

wxString FolderProblemText(FolderProblem problem)
{
    switch (problem) {
    case FolderProblem::None: return wxString();
    case FolderProblem::Missing: return _("The output folder does not exist.");
    case FolderProblem::NotWritable: return _("The output folder cannot be written to. Please choose another folder.");
    case FolderProblem::InsideBackup:
        return _(
            "The output folder lies inside a backup. Exported files there could replace the backup's own files. Please choose a folder outside the backups.");
    }
    return wxString();
}
