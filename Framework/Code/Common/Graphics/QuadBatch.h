#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Graphics/TextureBatch.h"

namespace qrn {

class ColorTextureEffect;
class ITextureEffect;
class OGLTextureEffect;

// Textured quads of the common vertex format, drawn through a texture effect: the shared
// batch of 2047 quads every screen uses.
class QuadBatch : public GenericBatch<CommonBatchVertexFormat>
{
public:
    explicit QuadBatch(uint32_t quadCapacity);
    ~QuadBatch() override;

    // Does not drop queued quads; without an effect the batch's own ColorTextureEffect.
    void Begin(const Matrix4& transform, int32_t blend, ITextureEffect* effect = nullptr);
    // Draws everything queued and empties the batch; forgets the effect.
    void Flush();
    void FlushKeepingState() override;
    // One quad written straight into the array, positions as given (the batch's transform is
    // not applied), showing the uv rectangle (in the texture's size units). A full batch takes
    // it into the spare quad, which is never drawn: callers flush before the batch fills.
    Quad<CommonBatchVertexFormat>& AddTexturedRect(const fpRect& rect, const std::shared_ptr<PhysicalTexture>& texture,
                                                   const fpRect& uv, PackedColor color, float depth);

    bool depthTest = false;
    std::unique_ptr<ColorTextureEffect> defaultEffect;
    OGLTextureEffect* effect = nullptr;

protected:
    void SetupState(OGLTextureEffect& drawEffect, const VertexBufferEntry& entry) override;
};

} // namespace qrn
