// Starting a program without a shell and reading its output line by line.
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Exit code 3 gives 3, an end by SIGKILL (9) gives 128 + 9 = 137. Both are zero or more, which
// lets a negative status_ mean "not reaped yet" in the methods below.
int StatusOf(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// Splits off the first whole line of `pending`.
bool TakeLine(std::string &pending, std::string &line)
{
    const size_t end = pending.find_first_of("\r\n");
    if (end == std::string::npos)
        return false;
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

}  // namespace

std::string FindOnPath(const std::string &name)
{
    // A name with a slash is refused, so Start runs only programs found in a search folder.
    if (name.empty() || name.find('/') != std::string::npos)
        return std::string();
    const char *path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The limit is inclusive so that an empty last entry counts too: "/a:" has size 3, and the
    // second round starts at 3 and searches ".", the usual meaning of an empty entry.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && status_ < 0) {
        int status = 0;
        Signal(SIGTERM);
        // SIGTERM can be caught or ignored, so this wait is limited; after SIGKILL the blocking
        // Wait only has to collect the child.
        if (!WaitFor(2000, status)) {
            Signal(SIGKILL);
            Wait();
        }
    }
    if (out_ >= 0)
        ::close(out_);
}

bool ChildProcess::Start(const std::vector<std::string> &argv)
{
    // One object runs at most one child: pid_ stays set after the child has ended.
    if (argv.empty() || pid_ > 0)
        return false;
    const std::string program = FindOnPath(argv[0]);
    if (program.empty())
        return false;
    int pipeEnds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program; the copies made on 1
    // and 2 below stay open there. Our write end is closed after the spawn, as read would
    // otherwise never report the end.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;

    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    // Its own group: a Ctrl-C on the terminal reaches us, and we end the
    // child the way we choose. Signals we ignore are not passed on.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    // A blocked signal stays blocked across exec, so an empty mask is set; otherwise the child
    // might never receive SIGTERM.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 means a group numbered as the child's own pid, which Signal relies on when it
    // negates pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    pid_ = pid;
    out_ = pipeEnds[0];
    closed_ = false;
    status_ = -1;
    pending_.clear();
    return true;
}

bool ChildProcess::ReadLine(std::string &line, int waitMs)
{
    if (TakeLine(pending_, line))
        return true;
    while (!closed_) {
        pollfd watch{out_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout and a poll failure both leave closed_ unset, and a half line stays in pending_
        // for the next call.
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            closed_ = true;
            break;
        }
        pending_.append(buffer, size_t(n));
        if (TakeLine(pending_, line))
            return true;
    }
    // The last line need not end in a line break.
    if (!pending_.empty()) {
        line.swap(pending_);
        pending_.clear();
        return true;
    }
    return false;
}

void ChildProcess::Signal(int signal) const
{
    // The whole group: helpers the program started end with it.
    const pid_t pid = pid_;
    // After reaping, the system may give the number to another process, so nothing is sent then.
    if (pid > 0 && status_ < 0)
        ::kill(-pid, signal);
}

int ChildProcess::Wait()
{
    if (pid_ <= 0)
        return -1;
    // A waitpid failure other than an interruption is stored as 255, which ends the loop.
    while (status_ < 0) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, 0);
        if (done == pid_)
            status_ = StatusOf(raw);
        else if (done < 0 && errno != EINTR)
            status_ = 255;
    }
    return status_;
}

bool ChildProcess::WaitFor(int waitMs, int &status)
{
    if (pid_ <= 0) {
        status = -1;
        return true;
    }
    // The child is tested before the time is, so waitMs 0 still checks once; 2000 allows about a
    // hundred sleeps of 20 ms.
    for (int waited = 0; status_ < 0; waited += 20) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = StatusOf(raw);
            break;
        }
        if (done < 0 && errno != EINTR) {
            status_ = 255;
            break;
        }
        if (waited >= waitMs)
            return false;
        ::usleep(20 * 1000);
    }
    status = status_;
    return true;
}

int RunToEnd(const std::vector<std::string> &argv, std::string &output, int quietLimitMs)
{
    output.clear();
    ChildProcess child;
    if (!child.Start(argv))
        return -1;
    std::string line;
    int quiet = 0;
    while (!child.Ended()) {
        // Each read without a line adds 100 ms and each line resets the count: the default 30000
        // is reached after 300 silent reads in a row.
        if (child.ReadLine(line, 100)) {
            output += line + "\n";
            quiet = 0;
        } else if ((quiet += 100) >= quietLimitMs) {
            child.Signal(SIGTERM);
            int status = 0;
            if (!child.WaitFor(2000, status))
                child.Signal(SIGKILL);
            break;
        }
    }
    return child.Wait();
}
