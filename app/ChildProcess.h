// A program run as an argument vector (never through a shell) whose standard
// output and error come back as one stream of lines.
#ifndef RESTAVIO_CHILD_PROCESS_H
#define RESTAVIO_CHILD_PROCESS_H

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

// The path of `name` in a folder of $PATH that can run it; "" when none.
std::string FindOnPath(const std::string &name);

class ChildProcess {
public:
    ChildProcess() = default;
    // A child still running is ended (SIGTERM, then SIGKILL) and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts argv[0] (looked up on $PATH) in its own process group, with
    // standard input from /dev/null. False when it cannot be started.
    bool Start(const std::vector<std::string> &argv);

    // The next line the program printed, without its end ('\n' or '\r' end a
    // line: progress bars redraw themselves with '\r'). Waits at most
    // `waitMs` milliseconds; false when no whole line came in that time or
    // the output ended (see Ended()).
    bool ReadLine(std::string &line, int waitMs);
    // True once the output is closed and every line was read.
    bool Ended() const { return closed_ && pending_.empty(); }

    // Sends a signal to the child's process group (safe from another thread
    // while it runs).
    void Signal(int signal) const;
    // Reaps the child: its exit status (0..255), 128 + the signal that ended
    // it, or -1 when it was never started. Blocks until it has ended.
    int Wait();
    // As Wait, but gives up after `waitMs` milliseconds: false then.
    bool WaitFor(int waitMs, int &status);

private:
    std::atomic<pid_t> pid_{-1};
    int out_ = -1;
    bool closed_ = false;
    std::atomic<int> status_{-1};
    std::string pending_;
};

// Runs a short program to its end and gives back everything it printed and
// its status (-1 when it could not be started). One that stays silent for
// `quietLimitMs` is ended: a tool waiting on a device must not hang us.
int RunToEnd(const std::vector<std::string> &argv, std::string &output, int quietLimitMs = 30000);

#endif
