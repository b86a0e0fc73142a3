// A steady frame of the tactics controller allocates nothing once its scratch lists are warm. The
// whole test program counts its allocations, so it is a program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Game/Battle/SequenceTypes.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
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

namespace qrn::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TacticsFrameAllocationTest : public TacticsBattle
{
protected:
    static void SetUpTestSuite() { RegisterSequenceTypes(); }
};

// The player's unit stands with its default move selected, an enemy stands idle: frame after
// frame nothing is allocated. The counter itself is checked on one allocation first.
TEST_F(TacticsFrameAllocationTest, ASteadyFrameAllocatesNothing)
{
    Actor& unit = Spawn("crewman");
    Spawn("raider", {4, 0});
    for (const auto& [id, actor] : world.registry.Actors())
        actor->animationMachine = nullptr;
    Activate(unit);
    for (int frame = 0; frame < 10; ++frame)
        Tactics().Update(kFrame);
    ASSERT_EQ(unit.GetCurrentActionName(), "walk");

    counting = true;
    auto* probe = new int(1);
    counting = false;
    delete probe;
    ASSERT_EQ(allocations.load(), 1);

    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 30; ++frame)
        Tactics().Update(kFrame);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(unit.GetCurrentActionName(), "walk");
}

} // namespace
} // namespace qrn::test
