#pragma once
// Counts every allocation a benchmark program makes, through the replaced global operator new.
// A benchmark includes it in its one source file.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace qrn::bench {

inline std::atomic<std::size_t> g_allocations{0};
// The calling thread's own, unaffected by threads running beside the measured code.
inline thread_local std::size_t t_allocations = 0;

inline std::size_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

inline std::size_t ThreadAllocationCount()
{
    return t_allocations;
}

} // namespace qrn::bench

void* operator new(std::size_t size)
{
    qrn::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++qrn::bench::t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

// The standard library's temporary buffers (stable_sort) come through the nothrow forms: counted
// too, and freed by the allocator that made them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    qrn::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++qrn::bench::t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
