// Small measuring helpers of the benchmark programs.
#ifndef TESTS_SUPPORT_BENCH_FIGURES_H
#define TESTS_SUPPORT_BENCH_FIGURES_H

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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

}  // namespace bench

#endif
