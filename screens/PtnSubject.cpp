// The observer pair through which the screens hand control to each other.
#include "PtnSubject.h"

void PtnSubject::Notify(intptr_t value)
{
    for (PtnObserver *observer : observers_)
        observer->OnNotify(this, value);
}
