// Counting an export's items, and the texts that tell the user about it.
#include "ExportResult.h"

#include "BackupFolders.h"
#include "ZV_IB.h"

#include <wx/intl.h>

#include <cerrno>
#include <cstring>

// Keeps the tally of an export and words its problems for the user. Skip and Fail raise their
// counter by count but append a single issue, so the issue list can be shorter than the counters
// say. Add merges one result into another, and SummaryLine reports the merged counters. The reason
// functions turn an errno or read problem into a translated phrase, with a fallback for values
// they do not know.
void ExportResult::Skip(const wxString &item, const wxString &reason, int count)
{
    skipped += count;
    issues.push_back({item, reason, false});
}

void ExportResult::Fail(const wxString &item, const wxString &reason, int count)
{
    failed += count;
    issues.push_back({item, reason, true});
}

void ExportResult::Add(const ExportResult &other)
{
    written += other.written;
    skipped += other.skipped;
    failed += other.failed;
    issues.insert(issues.end(), other.issues.begin(), other.issues.end());
    // The first folder set stays, so adding further results does not change where the summary
    // points.
    if (folder.empty())
        folder = other.folder;
}

wxString ReasonOfError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return _("no space left");
    case EFBIG: return _("the file is too large for the target");
    case EACCES:
    case EPERM: return _("not allowed to write there");
    case EROFS: return _("the target is read-only");
    case ENOENT: return _("the backup no longer holds this file");
    case ENOTDIR: return _("a file stands where the folder should be");
    case EIO: return _("read or write error");
    case ENAMETOOLONG: return _("the name is too long for the target");
    case EEXIST: return _("too many files of this name");
    default: {
        wxString reason = _("could not be written (%s)");
        // Replace puts the system's text in as plain characters, so a '%' in it is not taken as a
        // format.
        reason.Replace("%s", wxString::FromUTF8(std::strerror(error)));
        return reason;
    }
    }
}

wxString ReasonOfWriteError(int error)
{
    // Just ENOENT differs here: ENOSPC, for example, still gives "no space left".
    return error == ENOENT ? _("the output folder no longer exists") : ReasonOfError(error);
}

wxString ReasonOfReadError(int error)
{
    switch (error) {
    case ENOENT: return _("the backup no longer holds this file");
    // Space errors while reading concern the decrypted temporary copy, not the output folder.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return _("no room in the temporary folder to decrypt it");
    case EBADMSG: return _("it could not be decrypted");
    default: {
        wxString reason = _("could not be read (%s)");
        reason.Replace("%s", wxString::FromUTF8(std::strerror(error)));
        return reason;
    }
    }
}

wxString ReasonOfReadProblem(int32_t problem)
{
    switch (problem) {
    case ReadLogMissing: return _("read in part: its newest entries are in a log that could not be read");
    case ReadStopped: return _("read in part: reading took far too long and was stopped");
    case ReadRefused: return _("read in part: a file was too large or not a plain file");
    case ReadDamaged: return _("read in part: its database is damaged");
    case ReadUndecryptable: return _("read in part: a file could not be decrypted");
    default: return _("read in part");
    }
}

// The total includes skipped and failed items: 12 written, 1 skipped and 1 failed give "12 of 14".
// The \x01 byte holds the folder's place until Format is done.
wxString SummaryLine(const ExportResult &result)
{
    // TRANSLATORS: written count, total count, output folder.
    wxString line = wxString::Format(_("%d of %d items written to %s"), result.written, result.Total(), "\x01");
    // The folder is put in last, so that a '%' in its name stays as it is.
    line.Replace("\x01", FolderText(result.folder));
    return line;
}
