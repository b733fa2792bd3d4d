// The receiving side of the hand-over between the two screens.
#ifndef PTN_OBSERVER_H
#define PTN_OBSERVER_H

#include <cstdint>

class PtnSubject;

class PtnObserver {
public:
    virtual ~PtnObserver() = default;
    // value is 0 (back to the list) or the address of the chosen Device.
    virtual void OnNotify(PtnSubject *subject, intptr_t value) = 0;
};

#endif
