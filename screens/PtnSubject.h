// The sending side of the hand-over between the two screens.
#ifndef PTN_SUBJECT_H
#define PTN_SUBJECT_H

#include <cstdint>
#include <list>

#include "PtnObserver.h"

class PtnSubject {
public:
    virtual ~PtnSubject() = default;
    // Calls every observer in the order they were attached, on this thread.
    virtual void Notify(intptr_t value);
    // The subject does not own its observers; nothing detaches them.
    void Attach(PtnObserver *observer) { observers_.push_back(observer); }

private:
    std::list<PtnObserver *> observers_;
};

#endif
