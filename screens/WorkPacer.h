// Work that arrives in floods, paced over the passes of the event loop. Row
// and thumbnail batches come as thousands of queued events that the toolkit
// would handle in one pass, freezing the window for a whole category. Each
// pass does work for a short slice of time; the rest waits here, in order,
// for idle time, so the window repaints between.
#ifndef WORK_PACER_H
#define WORK_PACER_H

#include <chrono>
#include <deque>
#include <functional>

class WorkPacer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Runs `work` now, or after the work queued before it when this pass of
    // the event loop has already spent its slice.
    void Run(std::function<void()> work);
    // Runs every waiting piece at once, in order.
    void RunAll();
    // Idle time ends a pass; this runs what the last pass left over, for one
    // slice. True when work is still waiting.
    bool RunWhileIdle();

    // How long one pass may spend, and the clock that measures it; tests give
    // a clock that moves only when they move it.
    void SetSlice(std::chrono::milliseconds slice) { slice_ = slice; }
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    bool PassSpent();
    void RunNext();

    std::deque<std::function<void()>> waiting_;
    std::chrono::milliseconds slice_{25};  // short enough to feel live
    bool passOpen_ = false;
    std::chrono::steady_clock::time_point passStart_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

#endif
