// The worker thread and its count of live threads.
#include "TaskThread.h"

#include <atomic>

namespace {

std::atomic<int> g_liveThreads{0};

}  // namespace

TaskThread::TaskThread(void *ctx, void (*workFn)(void *), void (*cleanupFn)(void *))
    : wxThread(wxTHREAD_DETACHED), context(ctx), work(workFn), cleanup(cleanupFn)
{
    ++g_liveThreads;
}

TaskThread::~TaskThread()
{
    if (cleanup)
        cleanup(context);
    --g_liveThreads;
}

int TaskThread::LiveCount()
{
    return g_liveThreads.load();
}

wxThread::ExitCode TaskThread::Entry()
{
    if (work)
        work(context);
    return nullptr;
}

bool StartTask(void (*work)(void *), void *context, unsigned stackSize)
{
    auto *thread = new TaskThread(context, work);
    if (thread->Create(stackSize) != wxTHREAD_NO_ERROR) {
        delete thread;  // never ran: a detached thread may be deleted then
        return false;
    }
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        return false;
    }
    return true;
}
