#include "Framework/Code/Common/Graphics/QuadBatch.h"

#include <GL/glew.h>

#include <cstddef>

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
    auto* chosen = dynamic_cast<OGLTextureEffect*>(textureEffect);
    effect = chosen != nullptr ? chosen : defaultEffect.get();
}

void QuadBatch::Flush()
{
    DrawQueued(vertices.data(), sizeof(Quad<CommonBatchVertexFormat>), effect);
    effect = nullptr;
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
    glDisable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, entry.buffer);
    constexpr GLsizei stride = sizeof(CommonBatchVertexFormat);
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
