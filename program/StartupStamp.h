// The line a start-up stamp is printed as, shared by the program and the
// bare-window reference so the timing script reads both the same way.
#ifndef STARTUP_STAMP_H
#define STARTUP_STAMP_H

#include <cstdio>

#include <time.h>

// "restavio-startup STEP SECONDS CPU" on standard error: seconds since the
// epoch, then the processor time the process used so far.
inline void PrintStartupStamp(const char *step)
{
    struct timespec now, cpu;
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "restavio-startup %s %lld.%09ld %lld.%09ld\n", step, static_cast<long long>(now.tv_sec),
                 now.tv_nsec, static_cast<long long>(cpu.tv_sec), cpu.tv_nsec);
    std::fflush(stderr);
}

#endif
