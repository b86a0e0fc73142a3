#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// One pooled GL vertex buffer and the bytes of storage it has.
struct VertexBufferEntry
{
    uint32_t buffer = 0;
    uint32_t size = 0;
};

// Vertex buffers for the batches' flushes, filed by power-of-two size class. A buffer
// handed out is pending until the next Recycle, so no buffer is reused in the frame that
// drew from it. Main thread only.
namespace VertexBufferPool {

// Size classes: class 0 up to 128 bytes, class 17 up to 16 MB.
constexpr int32_t kSizeClasses = 18;

void Init();
bool IsInitialized();
// The class of a request of n bytes: max(log2(p), 7) - 7 with p the least power of two not
// below n; -1 beyond 16 MB.
int32_t SizeClassOf(size_t bytes);
// The last free buffer of the class, or a new one with p bytes of storage.
VertexBufferEntry Acquire(size_t bytes);
// Files a buffer a flush has used as pending.
void Release(const VertexBufferEntry& entry);
// Once a frame before any view is drawn: pending buffers become free again.
void Recycle();
void Shutdown();

size_t GetFreeCount(int32_t sizeClass);
size_t GetPendingCount();

} // namespace VertexBufferPool

} // namespace qrn
