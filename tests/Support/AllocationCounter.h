#pragma once
// Counts the allocations of a test program through the replaced global operator new, while
// counting is on, and fails one chosen allocation on request. Include it in exactly one source
// file of a program of its own: the replacement holds for the whole program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace qrn::test {

inline std::atomic<bool> g_countAllocations{false};
inline std::atomic<long> g_allocations{0};

// Allocations still to succeed before one throws std::bad_alloc; negative: none fails.
inline std::atomic<long> g_allocationsBeforeFailure{-1};

inline void* CountedAllocate(std::size_t size)
{
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (const long left = g_allocationsBeforeFailure.load(std::memory_order_relaxed); left >= 0) {
        g_allocationsBeforeFailure.store(left - 1, std::memory_order_relaxed);
        if (left == 0)
            throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

// The allocations fn makes.
template <class Fn>
long AllocationsOf(Fn&& fn)
{
    g_allocations = 0;
    g_countAllocations = true;
    fn();
    g_countAllocations = false;
    return g_allocations.load();
}

// Runs fn with its allocation number `index` (from 0) throwing std::bad_alloc, which fn may let
// through; true when fn got that far. Only that one allocation fails.
template <class Fn>
bool FailingAllocation(long index, Fn&& fn)
{
    struct Disarm
    {
        ~Disarm() { g_allocationsBeforeFailure = -1; }
    } disarm;
    g_allocationsBeforeFailure = index;
    fn();
    return g_allocationsBeforeFailure.load() < 0;
}

} // namespace qrn::test

void* operator new(std::size_t size)
{
    return qrn::test::CountedAllocate(size);
}

void* operator new[](std::size_t size)
{
    return qrn::test::CountedAllocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

// The standard library's temporary buffers (stable_sort) come through the nothrow forms: replaced
// too, so every block is freed by the allocator that made it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return qrn::test::CountedAllocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return qrn::test::CountedAllocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
