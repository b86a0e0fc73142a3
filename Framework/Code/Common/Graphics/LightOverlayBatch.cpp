/*
 * Queues quads that carry a second colour beside the usual one and draws them with a chosen depth
 * mode. AddQuad fills the vertex array, Flush hands it to the base class for drawing, and
 * SetupState and DisableArrays set the GL state for that draw and undo parts of it. The second
 * colour is copied into each quad as it is added, but blend mode, depth mode and effect are read
 * at draw time and so apply to everything queued. Flush before changing one of those three.
 */
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"

#include <GL/glew.h>

#include <cstddef>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"

namespace qrn {

LightOverlayBatch::LightOverlayBatch() : GenericBatch(kCapacity)
{
    defaultEffect = std::make_unique<LightOverlayEffect>();
    // A plain pointer that owns nothing: an effect set here by the user has to outlive the draws
    // that use it.
    effect = defaultEffect.get();
    for (Quad<LightOverlayVertex>& quad : vertices)
        for (LightOverlayVertex& v : quad.v)
            v.color2[0] = v.color2[1] = v.color2[2] = v.color2[3] = 0;
    BuildIndexBuffer();
}

LightOverlayBatch::~LightOverlayBatch() = default;

void LightOverlayBatch::AddQuad(const QuadDescription& description)
{
    // A full batch draws what it holds and goes on in the same state: nothing is dropped.
    if (count >= capacity)
        Flush();
    uint32_t slot = 0;
    // A quad that was not written has no slot, so no second colour may be stored for it.
    if (!WriteQuad(description, slot))
        return;
    for (LightOverlayVertex& v : vertices[slot].v) {
        v.color2[0] = color2Red;
        v.color2[1] = 0;
        v.color2[2] = 0;
        v.color2[3] = color2Alpha;
    }
}

void LightOverlayBatch::Flush()
{
    DrawQueued(vertices.data(), sizeof(Quad<LightOverlayVertex>), effect);
}

void LightOverlayBatch::FlushKeepingState()
{
    // The flag is set after the flush, so the batch counts as active whatever the flush left in
    // it.
    Flush();
    active = true;
}

void LightOverlayBatch::SetupState(OGLTextureEffect&, const VertexBufferEntry& entry)
{
    ApplyBlendMode(blendMode);
    switch (static_cast<LightOverlayDepthMode>(depthMode)) {
    case LightOverlayDepthMode::Off:
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        break;
    case LightOverlayDepthMode::WriteOpaque:
        glEnable(GL_DEPTH_TEST);
        // Strictly less, so of two fragments at equal depth the first one keeps its place.
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_EQUAL, 1.0f);
        break;
    case LightOverlayDepthMode::TestOnly:
        // Sets no depth function and so tests with the one in force, which is GL_LEQUAL after a
        // WriteOpaque draw has been through DisableArrays.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        break;
    }
    effect->SetMatrices(&viewProjection.projection);
    effect->Apply();
    // Must be bound before the attribute pointers are set: each pointer call records the buffer
    // bound at that moment, and the offsets count from its start.
    glBindBuffer(GL_ARRAY_BUFFER, entry.buffer);
    constexpr GLsizei stride = sizeof(LightOverlayVertex);
    if (effect->GetPositionLocation() >= 0) {
        glEnableVertexAttribArray(effect->GetPositionLocation());
        glVertexAttribPointer(effect->GetPositionLocation(), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(LightOverlayVertex, x)));
    }
    if (effect->GetColorLocation() >= 0)
        glVertexAttribPointer(effect->GetColorLocation(), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(LightOverlayVertex, color)));
    if (effect->GetTexCoordLocation() >= 0)
        glVertexAttribPointer(effect->GetTexCoordLocation(), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(LightOverlayVertex, u)));
    // Not normalised, unlike the first colour: a byte of 255 reaches the shader as 255.0 here and
    // as 1.0 there.
    if (effect->color2Location >= 0)
        glVertexAttribPointer(effect->color2Location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(LightOverlayVertex, color2)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void LightOverlayBatch::DisableArrays(OGLTextureEffect& drawEffect)
{
    TextureBatchBase::DisableArrays(drawEffect);
    if (effect->color2Location >= 0)
        glDisableVertexAttribArray(effect->color2Location);
    if (depthMode == static_cast<int32_t>(LightOverlayDepthMode::WriteOpaque)) {
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_ALPHA_TEST);
    }
}

} // namespace qrn
