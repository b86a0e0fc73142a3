#pragma once

#include <memory>

#include "Framework/Code/Common/Graphics/CommonPrimitiveBatch.h"

namespace qrn {

class ColorEffect;

// Draws the recorded primitives through a colour effect, straight from the vertex list
// in memory (client-side arrays). Depth testing is always off.
class PrimitiveBatch : public CommonPrimitiveBatch
{
public:
    PrimitiveBatch();
    ~PrimitiveBatch() override;

    // Draws everything since Begin; the lists stay until the next Begin.
    void Flush() override;

    std::unique_ptr<ColorEffect> primitiveEffect;
    // Draw calls issued since construction.
    uint64_t drawCount = 0;
};

} // namespace qrn
