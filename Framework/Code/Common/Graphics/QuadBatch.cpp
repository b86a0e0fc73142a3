/*
 * Collects textured quads in a fixed array and draws them through a texture effect. Begin stores
 * the transform, blend mode and effect; AddTexturedRect fills the next slot; Flush hands the array
 * to the base class's DrawQueued, for which SetupState supplies the GL state. The effect lasts
 * only from Begin to Flush, while FlushKeepingState lets queuing go on afterwards with the same
 * one.
 */
#include "Framework/Code/Common/Graphics/QuadBatch.h"

#include <GL/glew.h>

#include <cstddef>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"

namespace qrn {

QuadBatch::QuadBatch(uint32_t quadCapacity) : GenericBatch(quadCapacity)
{
    defaultEffect = std::make_unique<ColorTextureEffect>();
    BuildIndexBuffer();
}

QuadBatch::~QuadBatch() = default;

void QuadBatch::Begin(const Matrix4& batchTransform, int32_t blend, ITextureEffect* textureEffect)
{
    transform = batchTransform;
    transformIsIdentity = transform.IsIdentity();
    blendMode = blend;
    active = true;
    currentTexture = 0;
    // The cast gives null both for no effect and for one that is not an OGLTextureEffect, so
    // either case falls back to the default effect.
    auto* chosen = dynamic_cast<OGLTextureEffect*>(textureEffect);
    effect = chosen != nullptr ? chosen : defaultEffect.get();
}

void QuadBatch::Flush()
{
    DrawQueued(vertices.data(), sizeof(Quad<CommonBatchVertexFormat>), effect);
    effect = nullptr;
}

void QuadBatch::FlushKeepingState()
{
    // Flush clears the effect, so it is saved here and put back; without that the next draw would
    // have none.
    OGLTextureEffect* const kept = effect;
    Flush();
    effect = kept;
    active = true;
}

Quad<CommonBatchVertexFormat>& QuadBatch::AddTexturedRect(const fpRect& rect,
                                                          const std::shared_ptr<PhysicalTexture>& texture,
                                                          const fpRect& uv, PackedColor color, float depth)
{
    QRN_ASSERT(texture != nullptr, "a textured rectangle needs a texture");
    // Index capacity is the spare quad. It stays the target when the batch is full or the texture
    // is null, and count does not move then, so the write stays out of the queued range.
    uint32_t slot = capacity;
    if (texture != nullptr && count < capacity) {
        // The texture is set before the slot is taken, so the slot comes from the value count has
        // after that call.
        SetTexture(texture.get());
        slot = count++;
    }
    const float su = texture != nullptr ? texture->uScale : 0.0f;
    const float sv = texture != nullptr ? texture->vScale : 0.0f;
    // The texture's scales turn size units into GL coordinates: with uScale 1/256, x 64 and width
    // 32 give u from 0.25 to 0.375.
    const float uLeft = uv.x * su;
    const float uRight = (uv.x + uv.width) * su;
    const float vTop = uv.y * sv;
    const float vBottom = (uv.y + uv.height) * sv;
    Quad<CommonBatchVertexFormat>& quad = vertices[slot];
    // Corners go top-left, bottom-left, top-right, bottom-right; the index buffer has to match
    // this order.
    quad.v[0] = {rect.x, rect.y, depth, color.value, uLeft, vTop};
    quad.v[1] = {rect.x, rect.y + rect.height, depth, color.value, uLeft, vBottom};
    quad.v[2] = {rect.x + rect.width, rect.y, depth, color.value, uRight, vTop};
    quad.v[3] = {rect.x + rect.width, rect.y + rect.height, depth, color.value, uRight, vBottom};
    return quad;
}

void QuadBatch::SetupState(OGLTextureEffect& drawEffect, const VertexBufferEntry& entry)
{
    ApplyBlendMode(blendMode);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    drawEffect.SetMatrices(&viewProjection.projection);
    drawEffect.Apply();
    // With culling off, a quad mirrored by a negative size still shows.
    glDisable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, entry.buffer);
    constexpr GLsizei stride = sizeof(CommonBatchVertexFormat);
    // The vertex buffer is bound above, so these pointers are byte offsets into it. A negative
    // location means the effect lacks that attribute, which is then skipped.
    if (drawEffect.GetPositionLocation() >= 0)
        glVertexAttribPointer(drawEffect.GetPositionLocation(), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(CommonBatchVertexFormat, x)));
    if (drawEffect.GetColorLocation() >= 0)
        glVertexAttribPointer(drawEffect.GetColorLocation(), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(CommonBatchVertexFormat, color)));
    if (drawEffect.GetTexCoordLocation() >= 0)
        glVertexAttribPointer(drawEffect.GetTexCoordLocation(), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(CommonBatchVertexFormat, u)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

} // namespace qrn
