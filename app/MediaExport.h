// Media categories exported as byte-for-byte copies of their stored files.
#ifndef RESTAVIO_MEDIA_EXPORT_H
#define RESTAVIO_MEDIA_EXPORT_H

#include <wx/string.h>

#include <string>

struct ExportRequest;

// Voice memos (kind 8): stored file `path` copied as folder + "/" + `name`.
void ExportVoiceMemoFiles(const ExportRequest &request);
// Attachments, camera roll, photos (3, 9, 10): `path` copied as `fileName`.
void ExportPictureFiles(const ExportRequest &request);

// Copies the source file to the target (UTF-8 paths), creating or replacing
// it. 0 on success; -1 when the source cannot be opened, the target cannot be
// created, or the copy fails midway. A copy that fails midway is removed, so
// no truncated file is left that looks like a complete copy.
int CopyBackupFile(const std::string &target, const std::string &source);

// The same from a descriptor open for reading, which this closes.
int CopyBackupFile(const std::string &target, int source);

// The part of a name after its last '/' or '\'.
wxString LastPathComponent(const wxString &name);

#endif
