// Media exports: byte-for-byte copies of the stored files under the items'
// own names, never over a file that is there already.
#include "MediaExport.h"

#include "ExportItems.h"
#include "ExportRequest.h"
#include "KindTable.h"
#include "OutputFile.h"
#include "StoredSource.h"
#include "ZVFileDescriptor.h"
#include "ZV_IB.h"

#include <wx/intl.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

wxString LastPathComponent(const wxString &name)
{
    // Both separators count, so "a\b/c.jpg" gives "c.jpg". A name that ends in one gives "", which
    // CopyStoredFile treats as a missing name.
    const size_t cut = name.find_last_of("/\\");
    return cut == wxString::npos ? name : name.Mid(cut + 1);
}

// Makes one level only: `folder` itself must exist, or mkdir's ENOENT comes back in `error`.
bool MakeMediaFolder(const std::string &folder, const std::string &name, std::string &path, int &error)
{
    if (folder.empty()) {
        error = ENOENT;  // never a folder in "/"
        return false;
    }
    path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    path += "/" + name;
    // EEXIST is accepted because a later export reuses the folder; the name may also belong to a
    // plain file, which the stat below turns down.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    RemoveStalePartialFiles(path);
    return true;
}

// Each call ends in exactly one of written, Skip or Fail, and `finalName` is set only on success.
bool CopyStoredFile(const std::string &folder, const wxString &name, const std::string &source, int64_t modified,
                    ExportResult &result, std::string *finalName, BackupEntry *entry)
{
    // Only the last component: a stored name cannot point outside the folder.
    wxString file = LastPathComponent(name);
    // These two hold no separator, so they survive the cut above; they count as no name and are
    // saved as "_".
    if (file == "." || file == "..")
        file.clear();
    const wxString shown = file.empty() ? _("(no name)") : file;
    // Checked before Open, so a skipped item never creates a temporary file.
    if (source.empty()) {
        result.Skip(shown, _("the backup holds no file for it"));
        return false;
    }
    OutputFile out;
    bool copied = out.Open(folder);
    bool sourceMissing = false;
    int openError = 0;
    if (copied) {
        // In an encrypted backup the stored bytes are ciphertext; the
        // descriptor reads the plaintext.
        const ZVFileDescriptor stored(OpenStoredSource(entry, source));
        sourceMissing = !stored;
        // Taken before the copy's own calls can change errno; it has meaning only when
        // sourceMissing is set.
        openError = errno;
        copied = out.CopyFromDescriptor(stored.get());
    }
    // Commit settles clashes: if "IMG.jpg" exists, the copy becomes "IMG (2).jpg". Without a
    // successful Commit, the temporary file is removed.
    if (copied && out.Commit(file.empty() ? "_" : Utf8(file), modified)) {
        result.written += 1;
        if (finalName)
            *finalName = out.name();
        return true;
    }
    result.Fail(shown, sourceMissing ? ReasonOfReadError(openError) : ReasonOfWriteError(out.error()));
    return false;
}

void ExportMediaFiles(const ExportRequest &r, ExportResult &result)
{
    // The items first: a request without any makes no folder.
    std::vector<const ZvBase *> items;
    // An index out of range is passed over without being counted: with 5 items, -1 and 5 are
    // dropped.
    for (int32_t index : r.selected)
        if (r.items && index >= 0 && size_t(index) < r.items->size())
            items.push_back((*r.items)[size_t(index)]);
    if (items.empty())
        return;
    std::string folder;
    int error = 0;
    if (!MakeMediaFolder(r.folder, KindFileName(r.kind), folder, error)) {
        // No item can be copied without the folder, so the one failure carries the number of them
        // all.
        result.Fail(wxString::FromUTF8(KindFileName(r.kind)), ReasonOfWriteError(error), int(items.size()));
        return;
    }
    const Category *category = FindKind(r.kind);
    for (const ZvBase *item : items) {
        // A category's own storedMedia goes first; the casts below serve only kinds without it.
        if (category && category->storedMedia) {
            const StoredMedia file = category->storedMedia(item);
            CopyStoredFile(folder, file.name, file.storedPath, file.modified, result, nullptr, r.entry);
            continue;
        }
        if (r.kind == KindVoiceMemos) {
            const auto *memo = static_cast<const VoiceMemos *>(item);
            CopyStoredFile(folder, memo->name, memo->storedPath, memo->modified, result, nullptr, r.entry);
            continue;
        }
        // Nothing checks the item's type: a kind that gets this far must have Photo items.
        const auto *photo = static_cast<const Photo *>(item);
        std::string written;
        if (CopyStoredFile(folder, photo->fileName, photo->storedPath, photo->modified, result, &written, r.entry) &&
            r.kind == KindMessageAttachments && r.copiedAttachments) {
            // The key is the stored name uncut, the value the name on disk: "x/IMG.jpg" may map to
            // "IMG (2).jpg".
            const wxScopedCharBuffer key = photo->fileName.utf8_str();
            r.copiedAttachments->emplace(std::string(key.data(), key.length()), written);
        }
    }
}
