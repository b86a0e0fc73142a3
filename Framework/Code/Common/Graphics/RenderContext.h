#pragma once

#include <cstdint>

namespace qrn {

class QuadBatch;
class PrimitiveBatch;

// Per-view draw context filled by the frame loop; the System adds the shared batches.
struct RenderContext
{
    int32_t viewIndex = 0; // -1 for the pre-render pass
    float interpolation = 1.0f;
    float frameTime = 0.0f;
    QuadBatch* quadBatch = nullptr;
    PrimitiveBatch* primitiveBatch = nullptr;
};

} // namespace qrn
