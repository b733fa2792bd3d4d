// Export files: temporary name, then a rename that refuses to replace.
#include "OutputFile.h"

#include "ZVTool.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <utility>
#include <vector>

namespace {

// " (n)" suffix room kept by FitFileName; a number of more digits takes
// the room it needs from the stem.
constexpr size_t kSuffixRoom = 7;
constexpr size_t kSuffixDigits = 4;
constexpr size_t kMaxExtension = 16;

// The temporary name's prefix; mkostemp puts six letters or digits after it.
constexpr char kPartialPrefix[] = ".restavio-";
constexpr size_t kPartialRandom = 6;

// The file mode a plain create would give: 0666 less the umask. Read from
// the process status, as umask() itself would change the mask for every
// thread for a moment.
mode_t FileMode()
{
    static const mode_t mode = [] {
        mode_t mask = 022;
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0) {
                mask = mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
                break;
            }
        }
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Copies with read and write where the kernel copy does not apply.
bool CopyByBuffer(int in, int out, int &readError)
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
            readError = errno;
            return false;
        }
        if (!ZVWriteAll(out, buffer.get(), size_t(n)))
            return false;
    }
}

// The kernel copies where it can (as cp does), so a copy runs at disk speed.
bool CopyContents(int in, int out, int &readError)
{
    bool copied = false;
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
        if (!copied && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
            return CopyByBuffer(in, out, readError);
        return false;
    }
}

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(const std::string &text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t cut = bytes;
    while (cut > 0 && IsContinuationByte(text[cut]))
        --cut;
    return text.substr(0, cut);
}

// The length of the bidirectional control character at `at` (0 when there
// is none): marks and overrides that make "\u202Egnp.exe" read "exe.png".
size_t BidiControlAt(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    if (byte(at) == 0xD8 && byte(at + 1) == 0x9C)
        return 2;  // U+061C
    if (byte(at) != 0xE2)
        return 0;
    const unsigned second = byte(at + 1), third = byte(at + 2);
    if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE)))
        return 3;  // U+200E, U+200F, U+202A..U+202E
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9)
        return 3;  // U+2066..U+2069
    return 0;
}

size_t ExtensionStart(const std::string &name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot > kMaxExtension)
        return name.size();
    return dot;
}

// Moves `from` to `to` unless `to` exists: 0 or an errno (EEXIST on a clash).
int PlaceWithoutReplacing(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int renameError = errno;
    if (renameError != EINVAL && renameError != ENOSYS && renameError != ENOTSUP)
        return renameError;
    // The file system cannot rename without replacing: a hard link fails on
    // a clash just as well.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    const int linkError = errno;
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EMLINK && linkError != ENOSYS)
        return linkError == EINVAL ? EINVAL : linkError;
    // No hard links either (FAT, some network shares): look, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Takes the lock of a new temporary file and makes sure that the name still
// holds this very file: a cleaner may have locked and removed it in between.
bool LockedUnderItsName(int fd, const char *path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
        open.st_ino == named.st_ino;
}

// The name mkostemp made from our prefix: six letters or digits after it.
bool IsPartialName(const char *name)
{
    const size_t prefix = sizeof(kPartialPrefix) - 1;
    if (std::strncmp(name, kPartialPrefix, prefix) != 0 || std::strlen(name) != prefix + kPartialRandom)
        return false;
    for (const char *c = name + prefix; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// The base with room for " (n)": numbers past four digits shorten the stem.
std::string StemRoomFor(const std::string &base, int n, size_t maxBytes)
{
    const size_t digits = std::to_string(n).size();
    if (digits <= kSuffixDigits)
        return base;
    const size_t extra = digits - kSuffixDigits;
    return maxBytes > extra + kSuffixRoom + 1 ? FitFileName(base, maxBytes - extra) : base;
}

}  // namespace

void RemoveStalePartialFiles(const std::string &folder)
{
    if (folder.empty())
        return;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsPartialName(entry->d_name))
            continue;
        // Never through a link, never blocking on a special file.
        const ZVFileDescriptor fd(
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd)
            continue;
        struct stat open {
        }, named{};
        // A file being written is locked by its writer, in whatever process.
        if (::fstat(fd.get(), &open) == 0 && S_ISREG(open.st_mode) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == open.st_dev &&
            named.st_ino == open.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

std::string FitFileName(const std::string &name, size_t maxBytes)
{
    std::string fitted;
    fitted.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (const size_t bidi = BidiControlAt(name, i)) {
            fitted += '_';
            i += bidi - 1;
            continue;
        }
        const char c = name[i];
        const auto u = static_cast<unsigned char>(c);
        fitted += (c == '/' || u < 0x20 || u == 0x7f) ? '_' : c;
    }
    if (fitted.empty() || fitted == "." || fitted == "..")
        fitted = "_";
    const size_t room = maxBytes > kSuffixRoom + 1 ? maxBytes - kSuffixRoom : 1;
    if (fitted.size() <= room)
        return fitted;
    const size_t dot = ExtensionStart(fitted);
    const std::string extension = fitted.substr(dot);
    const size_t stemRoom = room > extension.size() ? room - extension.size() : 0;
    if (stemRoom == 0)
        return CutUtf8(fitted, room);
    return CutUtf8(fitted.substr(0, dot), stemRoom) + extension;
}

std::string PortableFileName(const std::string &name)
{
    std::string out = name;
    for (char &c : out)
        if (std::strchr("\\:*?\"<>|", c))
            c = '_';
    while (!out.empty() && (out.back() == '.' || out.back() == ' '))
        out.pop_back();
    return out.empty() ? "_" : out;
}

std::string NumberedFileName(const std::string &name, int n)
{
    if (n < 2)
        return name;
    const size_t dot = ExtensionStart(name);
    return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard()
{
    fd_.Reset();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    // The lock goes last: until the name is gone, no cleaner may take it.
    lock_.Reset();
}

bool OutputFile::Fail(int error)
{
    if (error_ == 0)
        error_ = error ? error : EIO;
    Discard();
    return false;
}

bool OutputFile::Open(const std::string &folder)
{
    Discard();
    error_ = 0;
    final_.clear();
    // No folder is never the root folder.
    if (folder.empty())
        return Fail(ENOENT);
    folder_ = folder;
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
    // A short hidden name that fits any file system; the real name, which
    // may need fitting, is given only to the rename.
    const std::string pattern = folder_ + "/" + kPartialPrefix + std::string(kPartialRandom, 'X');
    // Each try loses only to a cleaner that took the new file between its
    // creation and its lock; that file is the cleaner's to remove.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ZVFileDescriptor fd(::mkostemp(buffer.data(), O_CLOEXEC));
        if (!fd)
            return Fail(errno);
        if (LockedUnderItsName(fd.get(), buffer.data())) {
            fd_ = std::move(fd);
            // The lock lives on a second descriptor of the same open file,
            // so that closing fd_ in Commit still reports delayed write
            // errors while the file stays locked until it has its name.
            lock_.Reset(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
            temp_ = buffer.data();
            if (!lock_)
                return Fail(errno);
            ::fchmod(fd_.get(), FileMode());
            return true;
        }
    }
    return Fail(EAGAIN);
}

bool OutputFile::Write(const char *data, size_t size)
{
    if (!fd_)
        return Fail(error_ ? error_ : EBADF);
    if (!ZVWriteAll(fd_.get(), data, size))
        return Fail(errno);
    return true;
}

bool OutputFile::CopyFrom(const std::string &source)
{
    if (!fd_)
        return Fail(error_ ? error_ : EBADF);
    ZVFileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        return Fail(errno);
    int readError = 0;
    const bool ok = CopyContents(in.get(), fd_.get(), readError);
    const int copyError = errno;
    in.Reset();
    if (!ok)
        return Fail(readError ? readError : copyError);
    return true;
}

bool OutputFile::CopyFromDescriptor(int in)
{
    if (!fd_)
        return Fail(error_ ? error_ : EBADF);
    if (in < 0)
        return Fail(ENOENT);
    int readError = 0;
    if (!CopyContents(in, fd_.get(), readError))
        return Fail(readError ? readError : errno);
    return true;
}

std::string OutputFile::name() const
{
    const size_t slash = final_.rfind('/');
    return slash == std::string::npos ? final_ : final_.substr(slash + 1);
}

bool OutputFile::Commit(const std::string &wanted, int64_t modified)
{
    if (!fd_)
        return Fail(error_ ? error_ : EBADF);
    if (modified != 0) {
        const struct timespec times[2] = {{0, UTIME_NOW}, {time_t(modified), 0}};
        ::futimens(fd_.get(), times);
    }
    // Delayed write errors (a full disk on a network share) show at close.
    if (::close(fd_.Release()) != 0 && errno != EINTR)
        return Fail(errno);

    long limit = ::pathconf(folder_.c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = 255;
    size_t maxBytes = size_t(limit);
    bool portable = false;
    std::string base = FitFileName(wanted, maxBytes);
    for (int n = 1; n < INT_MAX;) {
        const std::string candidate = folder_ + "/" + NumberedFileName(StemRoomFor(base, n, maxBytes), n);
        const int error = PlaceWithoutReplacing(temp_, candidate);
        if (error == 0) {
            temp_.clear();
            final_ = candidate;
            lock_.Reset();
            return true;
        }
        if (error == EEXIST) {
            ++n;
            continue;
        }
        if ((error == EINVAL || error == EILSEQ) && !portable) {
            portable = true;  // a character this file system refuses
            base = PortableFileName(base);
            continue;
        }
        if (error == ENAMETOOLONG && maxBytes > 16) {
            maxBytes /= 2;  // the limit counts other units than bytes
            base = FitFileName(base, maxBytes);
            continue;
        }
        return Fail(error);
    }
    return Fail(EEXIST);
}
