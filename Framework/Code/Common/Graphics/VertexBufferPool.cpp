/*
 * Hands out GL vertex buffers and takes them back without putting one to new use in the frame that
 * drew from it. Acquire pops a free list or creates a buffer, Release parks the entry on the
 * pending list, and Recycle later files it under its size class. The lists live in one
 * function-local static that these calls share, and a GL context must be current wherever buffers
 * are created or deleted.
 */
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"

#include <GL/glew.h>

#include <array>
#include <vector>

namespace qrn {

namespace {

constexpr size_t kSmallestClassBytes = 128;
constexpr int32_t kSmallestClassLog2 = 7;

struct PoolLists
{
    bool ready = false;
    std::array<std::vector<VertexBufferEntry>, VertexBufferPool::kSizeClasses> freeLists;
    std::vector<VertexBufferEntry> pending;
};

PoolLists& Pool()
{
    static PoolLists pool;
    return pool;
}

size_t PowerOfTwoAtLeast(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

void VertexBufferPool::Init()
{
    Pool().ready = true;
}

bool VertexBufferPool::IsInitialized()
{
    return Pool().ready;
}

// 300 bytes round up to 512, which is 2^9, so the class is 9 - 7 = 2; 16 MB is 2^24 and lands in
// class 17, the last.
int32_t VertexBufferPool::SizeClassOf(size_t bytes)
{
    const size_t p = PowerOfTwoAtLeast(bytes < kSmallestClassBytes ? kSmallestClassBytes : bytes);
    int32_t log2 = 0;
    while ((size_t(1) << log2) < p)
        ++log2;
    const int32_t sizeClass = log2 - kSmallestClassLog2;
    return sizeClass < kSizeClasses ? sizeClass : -1;
}

VertexBufferEntry VertexBufferPool::Acquire(size_t bytes)
{
    const int32_t sizeClass = SizeClassOf(bytes);
    if (sizeClass >= 0) {
        std::vector<VertexBufferEntry>& list = Pool().freeLists[sizeClass];
        if (!list.empty()) {
            const VertexBufferEntry entry = list.back();
            list.pop_back();
            return entry;
        }
    }
    // Reached when the class has no free buffer or the request is beyond the largest class. A
    // request of 0 bytes gets a buffer name without storage.
    VertexBufferEntry entry;
    glGenBuffers(1, &entry.buffer);
    if (bytes > 0) {
        entry.size = static_cast<uint32_t>(PowerOfTwoAtLeast(bytes));
        glBindBuffer(GL_ARRAY_BUFFER, entry.buffer);
        glBufferData(GL_ARRAY_BUFFER, entry.size, nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    return entry;
}

void VertexBufferPool::Release(const VertexBufferEntry& entry)
{
    Pool().pending.push_back(entry);
}

void VertexBufferPool::Recycle()
{
    PoolLists& pool = Pool();
    for (const VertexBufferEntry& entry : pool.pending) {
        const int32_t sizeClass = SizeClassOf(entry.size);
        // Buffers above the largest class have no free list to go to, so they are deleted instead
        // of kept.
        if (sizeClass >= 0)
            pool.freeLists[sizeClass].push_back(entry);
        else
            glDeleteBuffers(1, &entry.buffer);
    }
    pool.pending.clear();
}

void VertexBufferPool::Shutdown()
{
    PoolLists& pool = Pool();
    for (const VertexBufferEntry& entry : pool.pending)
        glDeleteBuffers(1, &entry.buffer);
    pool.pending.clear();
    for (std::vector<VertexBufferEntry>& list : pool.freeLists) {
        for (const VertexBufferEntry& entry : list)
            glDeleteBuffers(1, &entry.buffer);
        list.clear();
    }
    pool.ready = false;
}

size_t VertexBufferPool::GetFreeCount(int32_t sizeClass)
{
    return Pool().freeLists[sizeClass].size();
}

size_t VertexBufferPool::GetPendingCount()
{
    return Pool().pending.size();
}

} // namespace qrn
