// Media exports: byte-for-byte copies of the stored files under the items'
// own names. The kernel copies where it can (as cp does), so a copy runs at
// disk speed.
#include "MediaExport.h"

#include "StoredSource.h"
#include "Tasks.h"
#include "ZVTool.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

std::string Utf8(const wxString &s)
{
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Copies with read and write, for file systems where the kernel copy does
// not apply.
bool CopyByBuffer(int in, int out)
{
    constexpr size_t kBuffer = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), kBuffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAll(out, buffer.get(), size_t(n)))
            return false;
    }
}

bool CopyContents(int in, int out)
{
    bool copied = false;  // the kernel copy has moved bytes already
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n > 0) {
            copied = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        // Not supported here (old kernel, other file systems, special files):
        // the plain loop goes on from the current offsets.
        if (!copied && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                        errno == EOPNOTSUPP || errno == EBADF))
            return CopyByBuffer(in, out);
        return false;
    }
}

template <class T>
const T *ItemAt(const ExportRequest &r, int32_t index)
{
    if (!r.items || index < 0 || size_t(index) >= r.items->size())
        return nullptr;
    return static_cast<const T *>((*r.items)[size_t(index)]);
}

void CopyItem(const ExportRequest &r, const wxString &name, const wxString &source)
{
    // Only the last component: a stored name cannot point outside the folder.
    const wxString file = LastPathComponent(name);
    if (file.empty() || file == "." || file == "..")
        return;
    // An encrypted backup's file is read as plaintext through the library.
    CopyBackupFile(Utf8(r.folder + "/" + file), OpenStoredSource(r.entry, Utf8(source)));
}

}  // namespace

wxString LastPathComponent(const wxString &name)
{
    const size_t cut = name.find_last_of("/\\");
    return cut == wxString::npos ? name : name.Mid(cut + 1);
}

int CopyBackupFile(const std::string &target, const std::string &source)
{
    ZVFile in{ZVOpenFile(source.c_str(), "rb")};
    if (!in)
        return -1;
    return CopyBackupFile(target, ::dup(fileno(in.get())));
}

int CopyBackupFile(const std::string &target, int source)
{
    if (source < 0)
        return -1;
    ZVFile in{::fdopen(source, "rb")};
    if (!in) {
        ::close(source);
        return -1;
    }
    ZVFile out{ZVOpenFile(target.c_str(), "wb")};
    if (!out)
        return -1;
    struct stat st {};
    const bool regular = ::fstat(fileno(out.get()), &st) == 0 && S_ISREG(st.st_mode);
    bool ok = CopyContents(fileno(in.get()), fileno(out.get()));
    ok = (std::fclose(out.release()) == 0) && ok;
    if (!ok) {
        // Disk full, source gone, read error: a short file must not pass for
        // a complete copy. Only a plain file of ours is removed, never a device.
        if (regular)
            ::unlink(target.c_str());
        return -1;
    }
    return 0;
}

void ExportVoiceMemoFiles(const ExportRequest &r)
{
    for (int32_t index : r.selected)
        if (const auto *memo = ItemAt<VoiceMemos>(r, index))
            CopyItem(r, memo->name, memo->path);
}

void ExportPictureFiles(const ExportRequest &r)
{
    for (int32_t index : r.selected)
        if (const auto *photo = ItemAt<Photo>(r, index))
            CopyItem(r, photo->fileName, photo->path);
}
