#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Graphics/TextureBatch.h"

namespace qrn {

class LightOverlayEffect;
class LightOverlayEffectBase;

// How the light overlay treats depth.
enum class LightOverlayDepthMode : int32_t
{
    Off = 0,
    WriteOpaque = 1, // depth written only where alpha is exactly 1, no colour
    TestOnly = 2,
};

// The battle's light overlay: quads with a second colour (red and alpha set per batch).
// Its user prepares the public fields instead of a Begin.
class LightOverlayBatch : public GenericBatch<LightOverlayVertex>
{
public:
    static constexpr uint32_t kCapacity = 8191;

    LightOverlayBatch();
    ~LightOverlayBatch() override;

    // Flushes first when the batch is full.
    void AddQuad(const QuadDescription& description) override;
    // Draws everything queued and empties the batch; keeps the effect.
    void Flush();
    void FlushKeepingState() override;

    uint8_t color2Alpha = 0;
    uint8_t color2Red = 0;
    std::unique_ptr<LightOverlayEffect> defaultEffect;
    LightOverlayEffectBase* effect = nullptr;
    int32_t depthMode = 0;

protected:
    void SetupState(OGLTextureEffect& drawEffect, const VertexBufferEntry& entry) override;
    void DisableArrays(OGLTextureEffect& drawEffect) override;
};

} // namespace qrn
