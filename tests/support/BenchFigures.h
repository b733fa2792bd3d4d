// Small measuring helpers of the benchmark programs.
#ifndef TESTS_SUPPORT_BENCH_FIGURES_H
#define TESTS_SUPPORT_BENCH_FIGURES_H

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

inline double Seconds(Clock::time_point since)
{
    return Seconds(Clock::now() - since);
}

// One kB figure of /proc/self/status ("VmRSS:", "VmHWM:", ...); -1 when absent.
inline long StatusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}

// Runs `measure` in a forked child, so that what it allocates and how high
// its memory peaks is its own, and reads back the `count` figures it wrote.
// False when the child could not run or hand them over.
inline bool FiguresFromChild(long *figures, size_t count, const std::function<void(long *)> &measure)
{
    const size_t size = count * sizeof(long);
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::vector<long> mine(count, 0);
        measure(mine.data());
        _exit(write(channel[1], mine.data(), size) == ssize_t(size) ? 0 : 1);
    }
    close(channel[1]);
    const bool read = child > 0 && ::read(channel[0], figures, size) == ssize_t(size);
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return read;
}

}  // namespace bench

#endif
