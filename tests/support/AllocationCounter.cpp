/*
 * Replaces every form of the global operator new and delete for the whole executable so that heap
 * allocations made on one thread can be counted. Each new form goes through allocate, which adds
 * one to a thread-local count while a counter is armed and then takes memory from malloc or, for
 * over-aligned requests, from the platform's aligned allocator. The throwing forms wrap it in
 * allocateOrThrow. The delete forms must release memory with the call that matches the allocator
 * that served it. An AllocationCounter zeroes and arms its thread's count when built and disarms
 * it when destroyed.
 */
#include "tests/support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif
#include <new>

namespace
{
// Thread-local, so allocations on other threads never reach a counter on this one.
thread_local bool tArmed = false;
thread_local long tCount = 0;

void* allocate(std::size_t size, std::size_t alignment = 0) noexcept
{
    // Counted before the allocation is tried, so a request that fails still counts.
    if (tArmed) ++tCount;
    // malloc(0) may return null, which allocateOrThrow would turn into bad_alloc, while operator
    // new must return a unique non-null pointer even for size 0.
    if (size == 0) size = 1;
    // malloc already meets any alignment up to max_align_t, so only larger ones need the aligned
    // allocator.
    if (alignment > alignof(std::max_align_t))
    {
#if defined(_WIN32)
        // The Windows C runtime has no aligned_alloc; its own pair is
        // released with _aligned_free (releaseAligned).
        return _aligned_malloc(size, alignment);
#else
        // aligned_alloc wants a size that is a multiple of the alignment.
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        // For example, size 40 at alignment 32 becomes (40 + 31) / 32 * 32 = 64.
        return std::aligned_alloc(alignment, rounded);
#endif
    }
    return std::malloc(size);
}

// Every aligned operator delete comes here; only over-aligned requests were
// served by the aligned allocator.
void releaseAligned(void* p, std::align_val_t alignment) noexcept
{
#if defined(_WIN32)
    // Only requests above max_align_t came from _aligned_malloc, and the rest came from malloc.
    if (static_cast<std::size_t>(alignment) > alignof(std::max_align_t))
    {
        _aligned_free(p);
        return;
    }
#else
    (void)alignment;
#endif
    // Outside Windows, memory from aligned_alloc is released with free as well.
    std::free(p);
}

// The throwing forms need bad_alloc instead of a null result.
void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}
} // namespace

// The count is reset before arming, so each new counter starts from zero and whatever an earlier
// counter saw is lost.
AllocationCounter::AllocationCounter()
{
    tCount = 0;
    tArmed = true;
}

AllocationCounter::~AllocationCounter()
{
    // Disarming leaves tCount as it is.
    tArmed = false;
}

long AllocationCounter::count() const
{
    // Reads the calling thread's count, which is not necessarily the thread that built the
    // counter.
    return tCount;
}

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
// The nothrow forms pass a null result straight back instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
// The sized forms ignore the size, because free does not need it.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t a) noexcept
{
    releaseAligned(p, a);
}
void operator delete[](void* p, std::align_val_t a) noexcept
{
    releaseAligned(p, a);
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept
{
    releaseAligned(p, a);
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept
{
    releaseAligned(p, a);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept
{
    releaseAligned(p, a);
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept
{
    releaseAligned(p, a);
}
