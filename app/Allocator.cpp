// glibc keeps small freed blocks in "fast bins" and merges them all in one go,
// holding the arena's lock, at the next large request. A scan frees trees of
// millions of small nodes on its worker; the merge that follows holds the
// worker's arena for about a fifth of a second, and the window thread, freeing
// an object the worker made (an event, an item), waits for it: the window
// freezes. Without fast bins blocks are merged as they are freed, a little at
// a time. Other C libraries have no such bins; there this does nothing.
#include "Allocator.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepAllocatorPausesShort()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}

void GiveFreedMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
