// The backup folders the user added to the list, remembered in the user's
// data folder beside the other settings.
#ifndef RESTAVIO_BACKUP_FOLDERS_H
#define RESTAVIO_BACKUP_FOLDERS_H

#include <wx/string.h>

#include <string>
#include <vector>

// user data folder + "/backup-folders.txt": one absolute path a line, kept as
// the file system's bytes (a folder name need not be valid UTF-8).
wxString GetBackupFoldersPath();

// The remembered folders in the order they were added; empty when nothing
// was stored or the file cannot be read. Blank lines and relative paths are
// skipped, a repeated folder is kept once, trailing separators are dropped.
std::vector<std::string> ReadBackupFolders(const wxString &path = wxString());

// Replaces the stored list. False when it could not be written (the old file,
// if any, is then left as it was).
bool WriteBackupFolders(const std::vector<std::string> &folders, const wxString &path = wxString());

// Adds one folder at the end (nothing when it is there already) / removes
// it; false when the folder cannot be stored (a name with a line break) or
// the file cannot be written.
bool RememberBackupFolder(const std::string &folder, const wxString &path = wxString());
bool ForgetBackupFolder(const std::string &folder, const wxString &path = wxString());

// A folder as the file system names it (bytes) for the window, and back.
// Names that are not valid in the file-name encoding are shown with
// replacement characters; only the shown text is repaired.
wxString FolderText(const std::string &folder);
std::string FolderBytes(const wxString &folder);

// The folder without its trailing separators ("/" stays "/").
std::string WithoutTrailingSeparators(std::string folder);
// A folder's own name, its last component: "<name>" for "…/<name>/".
std::string FolderName(const std::string &folder);

#endif
