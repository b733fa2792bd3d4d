// POSIX implementation of the shared file and text helpers. File names are
// bytes here, so UTF-8 paths go straight to the system calls; the UTF-16 form
// exists only for callers written against wide-character file APIs.
#include "ZVTool.h"

#include "ZVFileDescriptor.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence starting at s[i]; advances i. Malformed,
// overlong and surrogate encodings give U+FFFD and consume one byte, so a
// broken byte never swallows the valid text after it.
char32_t DecodeUtf8(const unsigned char *s, size_t len, size_t &i)
{
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t extra;
    char32_t cp;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (len - i <= extra) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char b = s[i + k];
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

std::u16string ToUtf16(const char *utf8)
{
    std::u16string out;
    const auto *s = reinterpret_cast<const unsigned char *>(utf8);
    const size_t len = std::strlen(utf8);
    out.reserve(len);
    size_t i = 0;
    while (i < len) {
        const char32_t cp = DecodeUtf8(s, len, i);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

int ZVIsFileExists(const char *utf8Path)
{
    if (!utf8Path)
        return 0;
    struct stat st;
    return ::stat(utf8Path, &st) == 0 ? 1 : 0;
}

int ZVIsPlainFile(const char *utf8Path)
{
    struct stat st;
    return utf8Path && ::lstat(utf8Path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

uint64_t ZVGetFileSize(const char *utf8Path)
{
    if (!utf8Path)
        return 0;
    struct stat st;
    if (::stat(utf8Path, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

namespace {

std::string RealFolder(const char *path)
{
    char *real = ::realpath(path, nullptr);
    if (!real)
        return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

// Where the open descriptor really points: the kernel's own name for it, so
// that no folder can be swapped for a link between the check and the open.
std::string OpenedPath(int fd, const char *path)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link, &target[0], target.size());
    if (n > 0 && size_t(n) < target.size()) {
        target.resize(size_t(n));
        return target;
    }
    // No /proc: the folder as resolved now, and the last component as given.
    std::string p(path);
    const size_t slash = p.find_last_of('/');
    const std::string folder = RealFolder(slash == std::string::npos ? "."
                                                                     : (slash == 0 ? "/" : p.substr(0, slash)).c_str());
    if (folder.empty())
        return std::string();
    return folder + "/" + (slash == std::string::npos ? p : p.substr(slash + 1));
}

bool Below(const std::string &path, const std::string &folder)
{
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return folder == "/" || path[folder.size()] == '/';
}

}  // namespace

int ZVOpenPlainFileDescriptor(const char *path, const char *insideFolder, uint64_t *size)
{
    if (size)
        *size = 0;
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    // Non-blocking only for the open itself: opening a FIFO for reading
    // would otherwise wait for a writer.
    ZVFileDescriptor fd(::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd)
        return -1;
    struct stat st;
    bool ok = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        ok = flags >= 0 && ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    if (ok && insideFolder) {
        const std::string folder = RealFolder(insideFolder);
        ok = Below(OpenedPath(fd.get(), path), folder);
    }
    if (!ok) {
        fd.Reset();
        errno = EINVAL;  // not a plain file inside the folder
        return -1;
    }
    if (size)
        *size = static_cast<uint64_t>(st.st_size);
    return fd.Release();
}

FILE *ZVOpenPlainFile(const char *path, const char *insideFolder, uint64_t *size)
{
    ZVFileDescriptor fd(ZVOpenPlainFileDescriptor(path, insideFolder, size));
    if (!fd)
        return nullptr;
    FILE *file = ::fdopen(fd.get(), "rb");
    if (file)
        fd.Release();  // the stream owns it now
    return file;
}

int ZVIsLittleEndian()
{
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1 ? 1 : 0;
}

const char16_t *ZVUtf82Unicode(const char *utf8, int32_t *sideValue)
{
    if (sideValue)
        *sideValue = 0;
    // Each thread keeps the texts it converted, one copy per distinct text:
    // the results stay valid for the thread's life without the callers
    // freeing them, and repeated opens of the same path cost no memory.
    thread_local std::unordered_set<std::u16string> pool;
    try {
        const auto it = pool.insert(ToUtf16(utf8 ? utf8 : "")).first;
        return it->c_str();
    } catch (...) {
        return u"";
    }
}

char *ZVUnicode2Utf8(const char16_t *wide)
{
    if (!wide)
        return nullptr;
    std::string out;
    try {
        for (size_t i = 0; wide[i] != 0; ++i) {
            const char16_t u = wide[i];
            if (u >= 0xD800 && u <= 0xDBFF && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
                AppendUtf8(out, cp);
                ++i;
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                AppendUtf8(out, kReplacement);
            } else {
                AppendUtf8(out, u);
            }
        }
    } catch (...) {
        return nullptr;
    }
    char *result = static_cast<char *>(std::malloc(out.size() + 1));
    if (result)
        std::memcpy(result, out.c_str(), out.size() + 1);
    return result;
}

FILE *ZVOpenFile(const char *utf8Path, const char *mode)
{
    if (!utf8Path || !mode)
        return nullptr;
    return std::fopen(utf8Path, mode);
}

bool ZVWriteAll(int fd, const void *data, size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}
