// Allocation of the big per-record tables of a manifest. A table of a
// million records spans tens of megabytes; filled 4 KB page by page, the
// page faults cost more than the filling (most of all in virtual machines).
// Blocks of 2 MB and more are mapped on their own, aligned to 2 MB and
// marked for huge pages, so that one fault brings in 2 MB.
#ifndef ZV_LARGETABLE_H
#define ZV_LARGETABLE_H

#include <cstddef>
#include <new>

namespace zvib {

// `bytes` of memory; throws std::bad_alloc. Give back with FreeLarge.
void *AllocateLarge(size_t bytes);
void FreeLarge(void *block, size_t bytes);

template <class T>
struct LargeTableAllocator {
    using value_type = T;

    LargeTableAllocator() = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U> &) noexcept
    {
    }

    T *allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const LargeTableAllocator<U> &) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const LargeTableAllocator<U> &) const noexcept
    {
        return false;
    }
};

}  // namespace zvib

#endif
