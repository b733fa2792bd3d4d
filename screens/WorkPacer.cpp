// The slices of work done in each pass of the event loop.
#include "WorkPacer.h"

// Runs work at once until the pass's slice is spent, then queues it; later work queues behind it
// until RunWhileIdle or RunAll empties the queue.
void WorkPacer::Run(std::function<void()> work)
{
    if (waiting_.empty() && !PassSpent())
        work();
    else
        waiting_.push_back(std::move(work));
}

bool WorkPacer::PassSpent()
{
    const auto now = clock_();
    if (!passOpen_) {
        passOpen_ = true;
        passStart_ = now;
        return false;
    }
    return now - passStart_ >= slice_;
}

void WorkPacer::RunNext()
{
    // Moved out and popped before the call, so work that calls Run again cannot disturb the
    // running piece.
    std::function<void()> work = std::move(waiting_.front());
    waiting_.pop_front();
    work();
}

void WorkPacer::RunAll()
{
    while (!waiting_.empty())
        RunNext();
}

bool WorkPacer::RunWhileIdle()
{
    passOpen_ = false;
    while (!waiting_.empty() && !PassSpent())
        RunNext();
    passOpen_ = false;
    return !waiting_.empty();
}
