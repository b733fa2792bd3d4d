// Huge-page blocks for the manifest tables.
#include "LargeTable.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zvib {

namespace {

constexpr size_t kHuge = size_t(2) << 20;

}  // namespace

void *AllocateLarge(size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHuge && bytes <= SIZE_MAX - 2 * kHuge) {
        const size_t length = (bytes + kHuge - 1) & ~(kHuge - 1);
        // Map one huge page more than needed and cut the ends off, which
        // leaves a block that starts on a 2 MB boundary.
        void *mapped = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + kHuge - 1) & ~uintptr_t(kHuge - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        const uintptr_t end = start + length + kHuge;
        if (end > aligned + length)
            munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
        void *block = reinterpret_cast<void *>(aligned);
        madvise(block, length, MADV_HUGEPAGE);  // only advice: ignored where not offered
        return block;
    }
#endif
    if (void *block = std::malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

void FreeLarge(void *block, size_t bytes)
{
    if (!block)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHuge && bytes <= SIZE_MAX - 2 * kHuge) {
        munmap(block, (bytes + kHuge - 1) & ~(kHuge - 1));
        return;
    }
#endif
    std::free(block);
}

}  // namespace zvib
