// Counts the bytes this test program asks for, so a test can bound what reading one file allocates.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/Framework/Effects/Characters/CharacterFixtures.h"

namespace {

std::atomic<std::size_t> g_requestedBytes{0};

} // namespace

std::size_t qrn::test::RequestedBytes()
{
    return g_requestedBytes.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    g_requestedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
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
