// The output folder check shared by the window and the command line.
#include "OutputFolder.h"

#include <wx/intl.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string RealPath(const std::string &path)
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
}

bool IsSameOrInside(const std::string &path, const std::string &folder)
{
    if (folder.empty())
        return false;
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

}  // namespace

FolderProblem CheckOutputFolder(const std::string &folder, const std::vector<std::string> &backupFolders)
{
    const std::string real = RealPath(folder);
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FolderProblem::Missing;
    for (const std::string &backup : backupFolders) {
        const std::string backupReal = RealPath(backup);
        if (backupReal.empty())
            continue;
        // The folder of the backups counts as a whole: a folder made in it
        // sits among the backups and may be taken for one.
        if (IsSameOrInside(real, backupReal) || IsSameOrInside(real, Parent(backupReal)))
            return FolderProblem::InsideBackup;
    }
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
