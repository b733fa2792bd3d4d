// Allocator settings of the program process.
#ifndef RESTAVIO_ALLOCATOR_H
#define RESTAVIO_ALLOCATOR_H

// Call once at start-up, before any worker thread runs: keeps the C
// library's allocator from holding a lock for long stretches that the
// window thread then waits on.
void KeepAllocatorPausesShort();

// Returns memory freed since to the system (the C library keeps it for
// later otherwise); worth it after a large tree of small blocks was freed.
void GiveFreedMemoryBack();

#endif
