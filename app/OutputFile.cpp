// Export files: temporary name, then a rename that refuses to replace.
#include "OutputFile.h"

#include "ZVFileDescriptor.h"
#include "ZVTool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

// Longest " (n)" suffix a clash adds.
constexpr size_t kSuffixRoom = 7;
constexpr size_t kMaxExtension = 16;
constexpr int kMaxNumber = 9999;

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

}  // namespace

std::string FitFileName(const std::string &name, size_t maxBytes)
{
    std::string fitted;
    fitted.reserve(name.size());
    for (char c : name) {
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
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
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
    folder_ = folder;
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
    // A short hidden name that fits any file system; the real name, which
    // may need fitting, is given only to the rename.
    std::string pattern = folder_ + "/.restavio-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    fd_ = fd;
    temp_ = buffer.data();
    ::fchmod(fd_, FileMode());
    return true;
}

bool OutputFile::Write(const char *data, size_t size)
{
    if (fd_ < 0)
        return Fail(error_ ? error_ : EBADF);
    if (!ZVWriteAll(fd_, data, size))
        return Fail(errno);
    return true;
}

bool OutputFile::CopyFrom(const std::string &source)
{
    if (fd_ < 0)
        return Fail(error_ ? error_ : EBADF);
    ZVFileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        return Fail(errno);
    int readError = 0;
    const bool ok = CopyContents(in.get(), fd_, readError);
    const int copyError = errno;
    in.Reset();
    if (!ok)
        return Fail(readError ? readError : copyError);
    return true;
}

bool OutputFile::CopyFromDescriptor(int in)
{
    if (fd_ < 0)
        return Fail(error_ ? error_ : EBADF);
    if (in < 0)
        return Fail(ENOENT);
    int readError = 0;
    if (!CopyContents(in, fd_, readError))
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
    if (fd_ < 0)
        return Fail(error_ ? error_ : EBADF);
    if (modified != 0) {
        const struct timespec times[2] = {{0, UTIME_NOW}, {time_t(modified), 0}};
        ::futimens(fd_, times);
    }
    // Delayed write errors (a full disk on a network share) show at close.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return Fail(errno);

    long limit = ::pathconf(folder_.c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = 255;
    size_t maxBytes = size_t(limit);
    bool portable = false;
    std::string base = FitFileName(wanted, maxBytes);
    for (int n = 1; n <= kMaxNumber;) {
        const std::string candidate = folder_ + "/" + NumberedFileName(base, n);
        const int error = PlaceWithoutReplacing(temp_, candidate);
        if (error == 0) {
            temp_.clear();
            final_ = candidate;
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
