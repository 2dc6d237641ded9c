#pragma once

// Replaces the global allocation functions by ones that count: include this
// header in exactly one source of a benchmark program (it defines the
// replacements). `allocationCount` counts every allocation of at least
// `countedMinimumSize` bytes (0: all of them); freeing is left to free().

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace ov::bench {

inline std::atomic<std::size_t> allocationCount { 0 };
inline std::atomic<std::size_t> countedMinimumSize { 0 };

/// How many counted allocations `run` makes, after one run that may fill
/// caches first.
template <typename Run> std::size_t allocationsOf(Run&& run)
{
    run();
    const std::size_t before = allocationCount.load();
    run();
    return allocationCount.load() - before;
}

namespace detail {

inline void* countedAllocation(std::size_t size) noexcept
{
    if (size >= countedMinimumSize.load())
        ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace detail

} // namespace ov::bench

// Every replaceable form that libraries in the program may use, so that each
// allocation is counted and freed by its own counterpart.
void* operator new(std::size_t size)
{
    if (void* p = ov::bench::detail::countedAllocation(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = ov::bench::detail::countedAllocation(size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return ov::bench::detail::countedAllocation(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ov::bench::detail::countedAllocation(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
