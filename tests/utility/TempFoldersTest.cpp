// Private temporary folders: named after their process, removed by that
// process at exit or on a fatal signal, and by any later process once their
// process is gone.
#include "ZVTempFolders.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// A process id that is certainly not running: a child that has been reaped.
pid_t DeadPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Fills a folder the way a database copy does, plus a nested folder and a
// link that points outside.
void Fill(const std::string &folder, const std::string &outside)
{
    WriteBytes(folder + "/db", "rows");
    WriteBytes(folder + "/db-wal", "log");
    fs::create_directories(folder + "/deep/er");
    WriteBytes(folder + "/deep/er/file", "x");
    fs::create_symlink(outside, folder + "/link");
}

}  // namespace

TEST(TempFolders, FolderIsPrivateAndGoesWithItsProcessButNotWhatItLinksTo)
{
    TempFolder root("tmpdir"), elsewhere("keep");
    ScopedEnv tmpdir("TMPDIR", root.dir().c_str());
    WriteBytes(elsewhere / "precious", "keep me");

    int lock = -1;
    const std::string folder = ZVMakePrivateTempFolder("db", &lock);
    ASSERT_FALSE(folder.empty());
    EXPECT_GE(lock, 0);
    const std::string name = fs::path(folder).filename().string();
    EXPECT_EQ(name.rfind("restavio-db-" + std::to_string(getpid()) + "-", 0), 0u) << name;
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Fill(folder, elsewhere.dir());

    // Another process's folder and a folder of another shape stay.
    const std::string foreign = root / ("restavio-db-" + std::to_string(getppid()) + "-abcdef");
    const std::string unrelated = root / "restavio-notes";
    fs::create_directory(foreign);
    fs::create_directory(unrelated);

    ZVRemoveTempFoldersOf(getpid());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_EQ(ReadBytes(elsewhere / "precious"), "keep me");
    close(lock);
}

// The lock inside a folder tells whether its process still runs; the process
// id only where there is no lock file. A running process may carry the id of
// one that ended (ids are used again).
TEST(TempFolders, NextStartRemovesOnlyFoldersOfEndedProcesses)
{
    TempFolder root("tmpdir");
    ScopedEnv tmpdir("TMPDIR", root.dir().c_str());
    enum Lock { kNoLockFile, kFreeLock, kHeldLock };
    const struct {
        const char *what;
        pid_t pid;
        Lock lock;
        bool removed;
    } cases[] = {
        {"ended, no lock file", DeadPid(), kNoLockFile, true},
        {"running, no lock file", getppid(), kNoLockFile, false},
        {"id used again, lock free", getppid(), kFreeLock, true},
        {"ended, lock free", DeadPid(), kFreeLock, true},
        {"id ended, lock still held", DeadPid(), kHeldLock, false},
    };
    std::vector<int> held;
    std::vector<std::string> folders;
    for (const auto &c : cases) {
        const std::string folder = root /
            ("restavio-decrypted-" + std::to_string(c.pid) + "-Qx81Z" + char('a' + folders.size()));
        fs::create_directory(folder);
        Fill(folder, root.dir());
        if (c.lock != kNoLockFile)
            WriteBytes(folder + "/.lock", "");
        if (c.lock == kHeldLock) {
            held.push_back(open((folder + "/.lock").c_str(), O_RDWR | O_CLOEXEC));
            ASSERT_EQ(flock(held.back(), LOCK_EX), 0);
        }
        folders.push_back(folder);
    }
    int lock = -1;
    const std::string mine = ZVMakePrivateTempFolder("db", &lock);

    int removed = 0;
    for (const auto &c : cases)
        removed += c.removed;
    EXPECT_EQ(ZVRemoveStaleTempFolders(), removed);
    for (size_t i = 0; i < folders.size(); ++i)
        EXPECT_EQ(fs::exists(folders[i]), !cases[i].removed) << cases[i].what;
    EXPECT_TRUE(fs::exists(mine));
    ZVRemoveTempFoldersOf(getpid());
    close(lock);
    for (int fd : held)
        close(fd);
}

TEST(TempFolders, FatalSignalAndTerminationRemoveTheProcessFolders)
{
    TempFolder root("tmpdir");
    ScopedEnv tmpdir("TMPDIR", root.dir().c_str());
    for (int sig : {SIGSEGV, SIGABRT, SIGTERM}) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            ZVPrepareTempCleanup();
            int lock = -1;
            const std::string folder = ZVMakePrivateTempFolder("db", &lock);
            WriteBytes(folder + "/db", "rows");
            (void)!write(pipeFds[1], "1", 1);
            raise(sig);
            _exit(0);  // not reached: the signal ends the process
        }
        close(pipeFds[1]);
        char ready = 0;
        (void)!read(pipeFds[0], &ready, 1);
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // Under AddressSanitizer a crash goes on to its reporter, which ends
        // the process with an abort.
#if defined(__SANITIZE_ADDRESS__)
        const bool reported = sig != SIGTERM && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
#else
        const bool reported = false;
#endif
        EXPECT_TRUE(WIFSIGNALED(status) && (WTERMSIG(status) == sig || reported)) << "signal " << sig;
        EXPECT_TRUE(fs::is_empty(root.dir())) << "signal " << sig;
    }
}
