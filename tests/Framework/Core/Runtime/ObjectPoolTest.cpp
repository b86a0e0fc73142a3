/*
 * Checks the pooled operator new and delete that classes inherit, and the pools behind them. Pools
 * are found by object size, not by type, in a registry that appears with the first allocation and
 * goes away once no pool has live objects. Each pool takes memory in blocks that double in size
 * and hands out chunks from them. The tests follow this through block counts, the next block size
 * and LiveCount, which must return to 0 once the objects are deleted.
 */
#include "Framework/Code/Common/Core/ObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qrn {
namespace {

// Sizes unlikely to collide with other pooled types in this binary.
struct Small : PooledObjectThreadSafe
{
    char bytes[40];
};
// Five doubles take the same 40 bytes as Small, so this unrelated type must share its pool.
struct SameSizeAsSmall : PooledObjectThreadSafe
{
    double values[5];
};
struct Other : PooledObjectThreadSafe
{
    char bytes[72];
};
// Throws on request, after the memory has been obtained but before an object exists.
struct Throwing : PooledObjectThreadSafe
{
    explicit Throwing(bool fail)
    {
        if (fail)
            throw std::runtime_error("constructor failed");
    }
    char bytes[88];
};
// The virtual destructor is what allows a Derived to be deleted through a Base pointer and
// returned under its full size.
struct Base : PooledObjectThreadSafe
{
    virtual ~Base() = default;
    char bytes[8];
};
struct Derived : Base
{
    char more[96];
};
struct Sprite : PooledObjectThreadSafe, PooledObjectArraysThreadSafe
{
    // A destructor that is not trivial makes the compiler store the element count in front of an
    // array, because delete[] must know how many elements to destroy. The array test relies on
    // those extra bytes.
    ~Sprite() {}
    char bytes[24];
};

class ObjectPoolTest : public ::testing::Test
{
protected:
    // Every test frees what it made, so this drops all pools and the registry.
    void TearDown() override
    {
        ReleaseObjectPools();
        // An object leaked by a test keeps its pool alive, and the registry with it, so the leak
        // is reported here.
        EXPECT_FALSE(ObjectPoolRegistryExists());
    }
};

TEST_F(ObjectPoolTest, EqualSizesShareOnePool)
{
    static_assert(sizeof(Small) == sizeof(SameSizeAsSmall));
    Small* a = new Small;
    SameSizeAsSmall* b = new SameSizeAsSmall;
    Other* c = new Other;
    ObjectPool* shared = PooledObjectThreadSafe::FindPool(sizeof(Small));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->LiveCount(), 2);
    ObjectPool* other = PooledObjectThreadSafe::FindPool(sizeof(Other));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, shared);
    EXPECT_EQ(other->LiveCount(), 1);
    // The size alone selects an existing pool; the different block size passed here does not
    // create a second one.
    EXPECT_EQ(PooledObjectThreadSafe::GetPool(sizeof(Small), 1), shared);
    delete a;
    delete b;
    delete c;
    EXPECT_EQ(shared->LiveCount(), 0);
}

TEST_F(ObjectPoolTest, BlocksStartAt32AndDouble)
{
    std::vector<Small*> objects;
    for (int i = 0; i < 32; ++i)
        objects.push_back(new Small);
    ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(Small));
    ObjectPool::Stats stats = pool->GetStats();
    EXPECT_EQ(stats.blocksAllocated, 1u);
    EXPECT_EQ(stats.nextBlockSize, 64u);
    // The first 32 chunks are one contiguous block.
    auto [lo, hi] = std::minmax_element(objects.begin(), objects.end());
    // From the first to the last of 32 neighbouring chunks there are 31 steps of 40 bytes, the
    // size of Small, so the chunks carry no header or padding.
    EXPECT_EQ(reinterpret_cast<char*>(*hi) - reinterpret_cast<char*>(*lo), 31 * 40);

    // The 33rd object needs a second block, of 64 chunks. Together the two blocks hold 32 + 64 =
    // 96 objects, so the 97th starts the third.
    objects.push_back(new Small);
    stats = pool->GetStats();
    EXPECT_EQ(stats.blocksAllocated, 2u);
    EXPECT_EQ(stats.nextBlockSize, 128u);
    while (objects.size() < 96) // the second block holds 64
        objects.push_back(new Small);
    EXPECT_EQ(pool->GetStats().blocksAllocated, 2u);
    objects.push_back(new Small);
    EXPECT_EQ(pool->GetStats().blocksAllocated, 3u);
    EXPECT_EQ(pool->LiveCount(), 97);

    // Freed chunks are reused before any new block.
    delete objects.back();
    objects.pop_back();
    objects.push_back(new Small);
    EXPECT_EQ(pool->GetStats().blocksAllocated, 3u);
    for (Small* s : objects)
        delete s;
    EXPECT_EQ(pool->LiveCount(), 0);
}

TEST_F(ObjectPoolTest, FreeingNullChangesNothing)
{
    ObjectPool* pool = PooledObjectThreadSafe::GetPool(sizeof(Other), 32);
    void* chunk = pool->Allocate();
    ASSERT_NE(chunk, nullptr);
    // Freeing null must not lower the live count, or the pool could be released while a chunk is
    // still in use.
    pool->Free(nullptr);
    EXPECT_EQ(pool->LiveCount(), 1);
    pool->Free(chunk);
    EXPECT_EQ(pool->LiveCount(), 0);
    Small* none = nullptr;
    delete none;
}

TEST_F(ObjectPoolTest, ReleaseKeepsOnlyPoolsWithLiveObjects)
{
    Small* kept = new Small;
    // Creates a pool for this size and leaves it without live objects, so the release below has
    // something to drop.
    delete new Other;
    delete new Derived;
    // One live Small is enough to keep the registry, and its pool must stay because the later
    // delete returns the chunk there.
    ReleaseObjectPools();
    EXPECT_TRUE(ObjectPoolRegistryExists());
    EXPECT_NE(PooledObjectThreadSafe::FindPool(sizeof(Small)), nullptr);
    EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Other)), nullptr);
    EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Derived)), nullptr);
    delete kept;
    ReleaseObjectPools();
    EXPECT_FALSE(ObjectPoolRegistryExists());
    // A later allocation starts a fresh registry.
    delete new Other;
    EXPECT_TRUE(ObjectPoolRegistryExists());
}

TEST_F(ObjectPoolTest, ThrowingConstructorReturnsTheChunk)
{
    // When a constructor throws, the language calls the matching operator delete. The pool
    // remains, since it was created before the constructor ran, but its live count is back to 0.
    EXPECT_THROW(new Throwing(true), std::runtime_error);
    ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(Throwing));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->LiveCount(), 0);
    delete new Throwing(false);
    EXPECT_EQ(pool->LiveCount(), 0);
}

TEST_F(ObjectPoolTest, DeletingThroughTheBaseUsesTheDerivedSize)
{
    Base* object = new Derived;
    ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(Derived));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->LiveCount(), 1);
    EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Base)), nullptr);
    // With the virtual destructor the size of the real object reaches operator delete. With the
    // size of Base the chunk would go to another pool and this count would stay at 1.
    delete object;
    EXPECT_EQ(pool->LiveCount(), 0);
}

TEST_F(ObjectPoolTest, ArrayIsOneChunkOfItsOwnSize)
{
    Sprite* sprites = new Sprite[3];
    // Element bytes plus the element count the compiler keeps in front.
    ObjectPool* pool = nullptr;
    // The count's size depends on the platform, so sizes from 73 to 88 are tried. Starting at 1
    // leaves out the bare 72 bytes, the size of Other.
    for (uint32_t extra = 1; extra <= 16 && pool == nullptr; ++extra)
        pool = PooledObjectThreadSafe::FindPool(3 * sizeof(Sprite) + extra);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->LiveCount(), 1);
    // Array pools grow from blocks of one chunk.
    EXPECT_EQ(pool->GetStats().blocksAllocated, 1u);
    // The first block held a single chunk, so doubling gives 2. Large arrays thus do not reserve
    // room for 32 copies of themselves.
    EXPECT_EQ(pool->GetStats().nextBlockSize, 2u);
    EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Sprite)), nullptr);
    delete[] sprites;
    EXPECT_EQ(pool->LiveCount(), 0);
    // Single sprites still come from the per-size pool.
    delete new Sprite;
    EXPECT_NE(PooledObjectThreadSafe::FindPool(sizeof(Sprite)), nullptr);
}

TEST_F(ObjectPoolTest, ReleasingUnusedMemoryRestartsBlockGrowth)
{
    std::vector<Other*> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(new Other);
    ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(Other));
    // 40 objects take blocks of 32 and 64, so the next would hold 128.
    EXPECT_EQ(pool->GetStats().nextBlockSize, 128u);
    // Freed newest first, the free list ends up in address order.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        delete *it;
    ReleaseUnusedPoolMemory();
    EXPECT_EQ(pool->GetStats().nextBlockSize, 32u);
    EXPECT_EQ(pool->LiveCount(), 0);

    // The next block the pool takes holds 32 chunks again.
    objects.clear();
    const uint32_t blocks = pool->GetStats().blocksAllocated;
    // Chunks the pool may still have are handed out first, so the loop allocates until the block
    // count moves. A new block of 32 then shows as a next size of 64.
    while (pool->GetStats().blocksAllocated == blocks)
        objects.push_back(new Other);
    EXPECT_EQ(pool->GetStats().nextBlockSize, 64u);
    for (Other* o : objects)
        delete o;
}

TEST_F(ObjectPoolTest, ThreadsShareAPool)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            std::vector<Small*> mine;
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < 50; ++i) {
                    mine.push_back(new Small);
                    std::fill(std::begin(mine.back()->bytes), std::end(mine.back()->bytes), char(i));
                }
                for (Small* s : mine)
                    delete s;
                // Without this the next round would delete the same pointers a second time.
                mine.clear();
            }
        });
    for (auto& th : threads)
        th.join();
    // Read after the joins, so the count is final: each of the 4 * 20 * 50 allocations must be
    // matched by its delete.
    EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Small))->LiveCount(), 0);
}

} // namespace
} // namespace qrn
