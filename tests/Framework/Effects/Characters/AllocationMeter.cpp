// Counts the bytes this test program asks for, so a test can bound what reading one file allocates.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/Framework/Effects/Characters/CharacterFixtures.h"

namespace {

// Replaces the global allocation functions of the whole test program with ones built on malloc,
// aligned_alloc and free, and adds the size of each request to one atomic counter. A test reads
// the counter before and after a call and takes the difference. Freed blocks are not subtracted,
// so the difference is the total asked for in between, on any thread, and not the peak in use. The
// array forms forward to the single ones, which keeps a request from being counted twice.
std::atomic<std::size_t> g_requestedBytes{0};

} // namespace

std::size_t qrn::test::RequestedBytes()
{
    return g_requestedBytes.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    g_requestedBytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

// Every form is replaced, so no block is freed by another family than the one that made it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_requestedBytes.fetch_add(size, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    g_requestedBytes.fetch_add(size, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes at alignment 16 become (20 + 15) / 16 * 16 = 32. The counter still gains 20.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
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
