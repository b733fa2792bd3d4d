// Private temporary folders named after their process, and their removal.
// The removal walks folders with raw system calls (no allocation, no stdio),
// so that the handler of a fatal signal may run it.
#include "ZVTempFolders.h"

#include "ZVFileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr char kPrefix[] = "restavio-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr int kMaxDepth = 16;
// Held locked by the folder's process; made under another name first, so
// that no other process finds it before it is locked.
constexpr char kLockName[] = ".lock";
constexpr char kNewLockName[] = ".lock.new";

// The temporary root, fixed by ZVPrepareTempCleanup for the signal handler.
char g_root[4096];

void CurrentRoot(char *out, size_t size)
{
    const char *base = std::getenv("TMPDIR");
    if (!base || !*base)
        base = "/tmp";
    size_t n = std::strlen(base);
    if (n >= size)
        n = size - 1;
    std::memcpy(out, base, n);
    out[n] = '\0';
}

// Parses "restavio-<letters>-<digits>-<6 chars>"; the pid or -1.
long FolderPid(const char *name)
{
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0)
        return -1;
    const char *p = name + kPrefixLength;
    const char *start = p;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
        ++p;
    if (p == start || *p != '-')
        return -1;
    ++p;
    long pid = 0;
    start = p;
    while (*p >= '0' && *p <= '9' && p - start < 10)
        pid = pid * 10 + (*p++ - '0');
    if (p == start || *p != '-' || std::strlen(p + 1) != 6)
        return -1;
    return pid;
}

struct LinuxDirent {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Calls visit(name) for each entry of the open folder but "." and "..".
// visit returns false to stop.
template <class Visit>
void ForEachEntry(int dir, Visit visit)
{
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (long at = 0; at < n;) {
            const auto *e = reinterpret_cast<const LinuxDirent *>(buffer + at);
            at += e->reclen;
            if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0)
                continue;
            if (!visit(e->name))
                return;
        }
    }
}

// Empties the folder `dir` (an open descriptor) and everything below it.
// Symbolic links are removed, never followed.
void EmptyFolder(int dir, int depth)
{
    if (depth > kMaxDepth)
        return;
    // Removing entries while reading changes the listing; read again until
    // a pass removes nothing.
    for (int pass = 0; pass < 64; ++pass) {
        bool removed = false;
        ::lseek(dir, 0, SEEK_SET);
        ForEachEntry(dir, [&](const char *name) {
            if (::unlinkat(dir, name, 0) == 0) {
                removed = true;
                return true;
            }
            ZVFileDescriptor sub(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub) {
                EmptyFolder(sub.get(), depth + 1);
                sub.Reset();
                if (::unlinkat(dir, name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
            return true;
        });
        if (!removed)
            return;
    }
}

// Removes the folders of this user under `root` for which wanted(pid,
// folder, &held) says so; a lock it took in `held` is kept until the folder
// is gone. Returns the count.
template <class Wanted>
int RemoveMatching(const char *root, Wanted wanted)
{
    const ZVFileDescriptor dir(::open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return 0;
    const uid_t me = ::geteuid();
    int count = 0;
    bool again = true;
    for (int pass = 0; again && pass < 16; ++pass) {
        again = false;
        ::lseek(dir.get(), 0, SEEK_SET);
        ForEachEntry(dir.get(), [&](const char *name) {
            const long pid = FolderPid(name);
            if (pid <= 0)
                return true;
            const ZVFileDescriptor sub(::openat(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub)
                return true;
            struct stat st {};
            int held = -1;
            // Only folders of this user: another user's folder of the same
            // shape is none of ours.
            const bool remove = ::fstat(sub.get(), &st) == 0 && st.st_uid == me && wanted(pid, sub.get(), &held);
            const ZVFileDescriptor lock(held);  // kept until the folder is gone
            if (remove) {
                EmptyFolder(sub.get(), 0);
                if (::unlinkat(dir.get(), name, AT_REMOVEDIR) == 0) {
                    ++count;
                    again = true;
                }
            }
            return true;
        });
    }
    return count;
}

// Whether the folder's process is gone. Its lock decides: free means gone,
// whatever runs under its id now. A folder without a lock file (made a
// moment ago, or where locks do not work) goes only when no process has
// its id.
bool ProcessGone(long pid, int folder, int *held)
{
    ZVFileDescriptor lock(::openat(folder, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!lock)
        return errno == ENOENT && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    *held = lock.Release();
    return true;
}

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

void OnSignal(int signal, siginfo_t *info, void *context)
{
    const int saved = errno;
    const pid_t me = ::getpid();
    RemoveMatching(g_root, [me](long pid, int, int *) { return pid == me; });
    errno = saved;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (kSignals[i] != signal)
            continue;
        const struct sigaction &old = g_previous[i];
        if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
            old.sa_sigaction(signal, info, context);
            return;
        }
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
            old.sa_handler(signal);
            return;
        }
        if (old.sa_handler == SIG_IGN) {
            ::signal(signal, SIG_IGN);  // ignored before: stays ignored
            return;
        }
        // The usual course: the default action, with the signal raised again.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
}

}  // namespace

std::string ZVMakePrivateTempFolder(const char *purpose, int *lock)
{
    *lock = -1;
    char root[sizeof g_root];
    CurrentRoot(root, sizeof root);
    std::string pattern = root;
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += kPrefix;
    pattern += (purpose && *purpose) ? purpose : "tmp";
    pattern += '-' + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))  // mkdtemp makes it 0700
        return std::string();
    const ZVFileDescriptor dir(::open(buffer.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) {
        ::rmdir(buffer.data());
        return std::string();
    }
    // Without a lock the folder still works; it is then told stale by its
    // process id alone.
    ZVFileDescriptor fd(::openat(dir.get(), kNewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
        ::renameat(dir.get(), kNewLockName, dir.get(), kLockName) == 0) {
        *lock = fd.Release();
    } else {
        fd.Reset();
        ::unlinkat(dir.get(), kNewLockName, 0);
    }
    return buffer.data();
}

void ZVRemoveTempFoldersOf(pid_t pid)
{
    char root[sizeof g_root];
    if (g_root[0])
        std::memcpy(root, g_root, sizeof root);
    else
        CurrentRoot(root, sizeof root);
    RemoveMatching(root, [pid](long p, int, int *) { return p == long(pid); });
}

int ZVRemoveStaleTempFolders()
{
    char root[sizeof g_root];
    CurrentRoot(root, sizeof root);
    return RemoveMatching(root, ProcessGone);
}

void ZVPrepareTempCleanup()
{
    CurrentRoot(g_root, sizeof g_root);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        struct sigaction action {};
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
}
