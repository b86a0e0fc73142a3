#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qrn {

// Fixed-size chunk storage for one object size. Blocks hold the start block
// size in chunks at first and double with each new block.
class ObjectPool
{
public:
    struct Stats
    {
        uint32_t objectSize;
        int32_t liveCount;
        uint32_t blocksAllocated; // blocks obtained from the system so far
        uint32_t nextBlockSize;   // chunks in the next block
    };

    ObjectPool(uint32_t objectSize, uint32_t nextBlockSize);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Null when the system has no memory left.
    void* Allocate();
    // Null is ignored.
    void Free(void* chunk);
    // Hands the blocks whose chunks are all free back to the system.
    void ReleaseMemory();
    int32_t LiveCount() const;
    Stats GetStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Base of small, frequent objects: their memory comes from the process-wide
// pool for their size (the most-derived size, so deleting through a base
// needs a virtual destructor). Allocation yields null instead of throwing.
class PooledObjectThreadSafe
{
public:
    static ObjectPool* GetPool(uint32_t objectSize, uint32_t nextBlockSize);
    // The existing pool for that size, or null.
    static ObjectPool* FindPool(uint32_t objectSize);
    static void ReleaseUnusedMemory();

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size) noexcept;

protected:
    PooledObjectThreadSafe() = default;
    ~PooledObjectThreadSafe() = default;
    PooledObjectThreadSafe(const PooledObjectThreadSafe&) = delete;
    PooledObjectThreadSafe& operator=(const PooledObjectThreadSafe&) = delete;
};

// Also pools arrays: one chunk per array byte size (elements plus the
// count the compiler keeps in front of them), blocks growing from 1.
class PooledObjectArraysThreadSafe
{
public:
    static void* operator new[](std::size_t size) noexcept;
    static void operator delete[](void* p, std::size_t size) noexcept;

protected:
    PooledObjectArraysThreadSafe() = default;
    ~PooledObjectArraysThreadSafe() = default;
};

// Frees the unused blocks of every pool (when a battle is left).
void ReleaseUnusedPoolMemory();
// Shutdown: deletes every pool without live objects and, when all were
// empty, the registry; a later allocation starts a fresh registry.
void ReleaseObjectPools();
bool ObjectPoolRegistryExists();

} // namespace qrn
