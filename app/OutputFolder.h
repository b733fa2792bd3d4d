// Whether a folder may take an export: it must exist, take new files, and
// lie outside every backup (a copy named like a stored file would replace it).
#ifndef RESTAVIO_OUTPUT_FOLDER_H
#define RESTAVIO_OUTPUT_FOLDER_H

#include <wx/string.h>

#include <string>
#include <vector>

enum class FolderProblem {
    None,
    Missing,      // no such folder (or not a folder)
    NotWritable,  // exists, but no file can be made in it
    InsideBackup  // the folder of the backups, or inside it
};

// `backupFolders` are the listed backups' folders (UTF-8, with or without a
// trailing slash); the folder that holds them and everything inside it is
// refused.
// Symbolic links are resolved before comparing.
FolderProblem CheckOutputFolder(const std::string &folder, const std::vector<std::string> &backupFolders);

// Makes a missing `folder` and its missing parents (mode 0777 less the
// umask), unless it would lie inside a backup (InsideBackup, nothing made).
// None when the folder is there afterwards or was there already; Missing
// with errno's value in `error` when it cannot be made (a "." or ".." among
// the missing names: EINVAL). CheckOutputFolder still says whether it may
// take the export.
FolderProblem MakeOutputFolder(const std::string &folder, const std::vector<std::string> &backupFolders, int &error);

// The translated message for a problem ("" for None).
wxString FolderProblemText(FolderProblem problem);

#endif
