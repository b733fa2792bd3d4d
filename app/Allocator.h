// Allocator settings of the program process.
#ifndef RESTAVIO_ALLOCATOR_H
#define RESTAVIO_ALLOCATOR_H

// Call once at start-up, before any worker thread runs: keeps the C
// library's allocator from holding a lock for long stretches that the
// window thread then waits on.
void KeepAllocatorPausesShort();

#endif
