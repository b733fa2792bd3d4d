// Media categories exported as byte-for-byte copies of their stored files,
// each into its category's folder, under the item's own name, with the
// modification time the backup recorded.
#ifndef RESTAVIO_MEDIA_EXPORT_H
#define RESTAVIO_MEDIA_EXPORT_H

#include "ExportResult.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

struct BackupEntry;
struct ExportRequest;

// Voice memos (kind 8: `path` as `name`), attachments, camera roll and
// photos (3, 9, 10: `path` as `fileName`), into folder + "/" + the kind's
// folder name. Each item is counted in `result`.
void ExportMediaFiles(const ExportRequest &request, ExportResult &result);

// `folder`/`name`, made when missing, without the partial files a killed
// export left in it. False with errno's value in `error` when it cannot be
// made or is not a folder ("" is no folder).
bool MakeMediaFolder(const std::string &folder, const std::string &name, std::string &path, int &error);

// Copies the stored file `source` into `folder` as `name` (its last path
// component; a clash gets a number), sets `modified` when not 0, and counts
// it in `result`: written; skipped when the backup holds no file for it
// (`source` empty); failed with the reason otherwise. The final name goes
// to `finalName` when given. The stored files of an encrypted `entry` are
// read through the library, which decrypts them. `source` is the file
// system's bytes, which need not be UTF-8.
bool CopyStoredFile(const std::string &folder, const wxString &name, const std::string &source, int64_t modified,
                    ExportResult &result, std::string *finalName = nullptr, BackupEntry *entry = nullptr);

// The same from a descriptor open for reading, which this closes.
int CopyBackupFile(const std::string &target, int source);

// The part of a name after its last '/' or '\'.
wxString LastPathComponent(const wxString &name);

#endif
