// Private folders of a process killed outright (no exit handler, no signal
// handler runs) hold decrypted copies until someone removes them: a program
// that only uses the library gets them removed when it makes a service.
#include "PrivateFolders.h"
#include "TestFiles.h"
#include "ZV_IB.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A process that makes a private folder with a decrypted copy in it, tells
// its path and waits until it is killed.
struct FolderHolder {
    pid_t pid = -1;
    std::string folder;

    FolderHolder()
    {
        int toParent[2];
        if (pipe(toParent) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(toParent[0]);
            const std::string made = zvib::MakePrivateFolder();
            std::ofstream(made + "/decrypted.db") << "plaintext";
            (void)!write(toParent[1], made.data(), made.size());
            close(toParent[1]);
            for (;;)
                pause();
        }
        close(toParent[1]);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(toParent[0], buffer, sizeof buffer)) > 0)
            folder.append(buffer, size_t(n));
        close(toParent[0]);
    }

    void Kill()
    {
        int status = 0;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
};

void MakeService()
{
    DataRecoveryService *service = CreateDataRecoveryService();
    ASSERT_NE(service, nullptr);
    FreeiDeviceBackupService(service);
}

}  // namespace

TEST(PrivateFolders, MakingAServiceRemovesThoseOfKilledProcessesOnly)
{
    testsupport::TempFolder tmp("stale");
    testsupport::ScopedEnv env("TMPDIR", tmp.dir().c_str());
    FolderHolder killed, running;
    ASSERT_TRUE(fs::exists(killed.folder + "/decrypted.db"));
    ASSERT_TRUE(fs::exists(running.folder + "/decrypted.db"));
    killed.Kill();
    ASSERT_TRUE(fs::exists(killed.folder)) << "nothing removes it by itself";

    MakeService();
    EXPECT_FALSE(fs::exists(killed.folder));
    EXPECT_TRUE(fs::exists(running.folder + "/decrypted.db"));

    running.Kill();
    MakeService();
    EXPECT_TRUE(fs::is_empty(tmp.dir()));
}
