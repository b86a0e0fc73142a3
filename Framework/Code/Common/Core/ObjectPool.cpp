/*
 * Serves fixed-size chunks from boost pools, with one pool per object size kept in a registry that
 * is created on first use. The class operators new reach their pool through GetPool, and the
 * operators delete look it up again by size, so both must be given the same size. g_registryLock
 * guards the map, and each pool's own lock guards its chunks and counters. Where both are held,
 * the registry lock is taken first.
 */
#include "Framework/Code/Common/Core/ObjectPool.h"

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/BusyLock.h"

#include <boost/pool/pool.hpp>

namespace qrn {

struct ObjectPool::Impl
{
    // The final 0 leaves the growth of the block size without a cap of its own.
    Impl(uint32_t objectSize, uint32_t nextBlockSize) : objectSize(objectSize), pool(objectSize, nextBlockSize, 0) {}

    mutable BusyCriticalSection lock;
    uint32_t objectSize;
    boost::pool<boost::default_user_allocator_new_delete> pool;
    int32_t liveCount = 0;
    uint32_t blocksAllocated = 0;
};

ObjectPool::ObjectPool(uint32_t objectSize, uint32_t nextBlockSize)
    : impl_(std::make_unique<Impl>(objectSize, nextBlockSize))
{}

ObjectPool::~ObjectPool() = default;

void* ObjectPool::Allocate()
{
    BusyLock lock(impl_->lock);
    // The pool doubles its next block size exactly when it takes a new block.
    const auto nextBefore = impl_->pool.get_next_size();
    void* chunk = impl_->pool.malloc();
    if (impl_->pool.get_next_size() != nextBefore)
        ++impl_->blocksAllocated;
    if (chunk != nullptr)
        ++impl_->liveCount;
    return chunk;
}

// The chunk must come from this same pool, since nothing here checks its origin and the live count
// drops regardless.
void ObjectPool::Free(void* chunk)
{
    if (chunk == nullptr)
        return;
    BusyLock lock(impl_->lock);
    impl_->pool.free(chunk);
    --impl_->liveCount;
}

void ObjectPool::ReleaseMemory()
{
    BusyLock lock(impl_->lock);
    impl_->pool.release_memory();
}

int32_t ObjectPool::LiveCount() const
{
    BusyLock lock(impl_->lock);
    return impl_->liveCount;
}

// One lock spans all the reads, so the figures belong to the same moment.
ObjectPool::Stats ObjectPool::GetStats() const
{
    BusyLock lock(impl_->lock);
    return Stats{impl_->objectSize, impl_->liveCount, impl_->blocksAllocated,
                 static_cast<uint32_t>(impl_->pool.get_next_size())};
}

namespace {

using PoolMap = unordered_map<uint32_t, std::unique_ptr<ObjectPool>>;

// Constant-initialised, so usable from any static initialiser.
BusyCriticalSection g_registryLock;
// A plain pointer has no destructor to run at exit, so objects deleted by late static destructors
// can still find their pool.
PoolMap* g_registry = nullptr;

// Call with g_registryLock held; the check and the creation are not atomic by themselves.
PoolMap& Registry()
{
    if (g_registry == nullptr)
        g_registry = new PoolMap(11);
    return *g_registry;
}

} // namespace

// The block size counts only when the pool is created. If 64-byte objects come first with 32, a
// later array of 64 bytes in total shares that pool and its 1 is ignored. The registry keeps
// ownership, so the pointer is valid until ReleaseObjectPools erases the pool.
ObjectPool* PooledObjectThreadSafe::GetPool(uint32_t objectSize, uint32_t nextBlockSize)
{
    BusyLock lock(g_registryLock);
    PoolMap& pools = Registry();
    auto it = pools.find(objectSize);
    if (it != pools.end())
        return it->second.get();
    auto pool = std::make_unique<ObjectPool>(objectSize, nextBlockSize);
    ObjectPool* result = pool.get();
    pools.emplace(objectSize, std::move(pool));
    return result;
}

// Never creates a pool: a null result means that no allocation of this size has registered one.
ObjectPool* PooledObjectThreadSafe::FindPool(uint32_t objectSize)
{
    BusyLock lock(g_registryLock);
    if (g_registry == nullptr)
        return nullptr;
    auto it = g_registry->find(objectSize);
    return it == g_registry->end() ? nullptr : it->second.get();
}

void PooledObjectThreadSafe::ReleaseUnusedMemory()
{
    ReleaseUnusedPoolMemory();
}

// Being noexcept matters: when the pool returns null, the new-expression yields null and skips the
// constructor instead of running it on a null address.
void* PooledObjectThreadSafe::operator new(std::size_t size) noexcept
{
    return GetPool(static_cast<uint32_t>(size), 32)->Allocate();
}

void PooledObjectThreadSafe::operator delete(void* p, std::size_t size) noexcept
{
    if (p == nullptr)
        return;
    ObjectPool* pool = FindPool(static_cast<uint32_t>(size));
    QRN_ASSERT(pool != nullptr, "freed into a pool that was never registered");
    pool->Free(p);
}

// The size covers the whole array, so arrays of different lengths usually land in different pools,
// which start with a single chunk per block.
void* PooledObjectArraysThreadSafe::operator new[](std::size_t size) noexcept
{
    return PooledObjectThreadSafe::GetPool(static_cast<uint32_t>(size), 1)->Allocate();
}

void PooledObjectArraysThreadSafe::operator delete[](void* p, std::size_t size) noexcept
{
    if (p == nullptr)
        return;
    ObjectPool* pool = PooledObjectThreadSafe::FindPool(static_cast<uint32_t>(size));
    QRN_ASSERT(pool != nullptr, "freed into a pool that was never registered");
    pool->Free(p);
}

void ReleaseUnusedPoolMemory()
{
    BusyLock lock(g_registryLock);
    if (g_registry == nullptr)
        return;
    for (auto& entry : *g_registry)
        entry.second->ReleaseMemory();
}

void ReleaseObjectPools()
{
    BusyLock lock(g_registryLock);
    if (g_registry == nullptr)
        return;
    bool allEmpty = true;
    // Destroying a boost pool frees its blocks even when chunks are still in use, so only pools
    // with a live count of 0 are erased. The others stay registered for the deletes still to come.
    for (auto it = g_registry->begin(); it != g_registry->end();) {
        if (it->second->LiveCount() != 0) {
            it->second->ReleaseMemory();
            allEmpty = false;
            ++it;
        } else
            it = g_registry->erase(it);
    }
    // The map goes only once it is empty; a later GetPool builds a new one.
    if (allEmpty) {
        delete g_registry;
        g_registry = nullptr;
    }
}

bool ObjectPoolRegistryExists()
{
    BusyLock lock(g_registryLock);
    return g_registry != nullptr;
}

} // namespace qrn
