// The thread every worker task of the program runs on.
#ifndef RESTAVIO_TASK_THREAD_H
#define RESTAVIO_TASK_THREAD_H

#include <wx/thread.h>

// Runs one task function on its own detached thread; deletes itself when done.
class TaskThread : public wxThread {
public:
    TaskThread(void *context, void (*work)(void *), void (*cleanup)(void *) = nullptr);
    ~TaskThread() override;

    void *context;
    void (*work)(void *);
    void (*cleanup)(void *);

    // Task threads that exist right now. The program never waits for them;
    // a test does, before it tears the toolkit down.
    static int LiveCount();

protected:
    ExitCode Entry() override;
};

// Runs `work(context)` on a new TaskThread; false when no thread could be
// made, in which case `context` is still the caller's. `stackSize` 0 is the
// default.
bool StartTask(void (*work)(void *), void *context, unsigned stackSize);

#endif
