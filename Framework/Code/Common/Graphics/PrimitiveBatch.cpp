/*
 * Turns the recorded vertex list and its commands into GL draw calls, at most one per command.
 * Flush sets blend, depth, matrices and attribute pointers once, then walks the commands, which
 * are runs in the shared vertex list. Without loaded GL entry points it still walks and counts the
 * commands but touches no GL state.
 */
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"

#include <GL/glew.h>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"

namespace qrn {

namespace {

GLenum ModeOf(PrimitiveKind kind)
{
    switch (kind) {
    case PrimitiveKind::Points:
        return GL_POINTS;
    case PrimitiveKind::Lines:
        return GL_LINES;
    case PrimitiveKind::Triangles:
        return GL_TRIANGLES;
    }
    // Reached only by a value outside the three kinds; Flush skips a command whose mode is
    // GL_NONE.
    return GL_NONE;
}

} // namespace

PrimitiveBatch::PrimitiveBatch() : primitiveEffect(std::make_unique<ColorEffect>()) {}

PrimitiveBatch::~PrimitiveBatch() = default;

void PrimitiveBatch::Flush()
{
    if (vertices.empty()) {
        begun = false;
        return;
    }
    const bool drawing = GLEntryPointsLoaded();
    if (drawing) {
        ApplyBlendMode(blendMode);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // The batch transform is folded into a local copy, so the viewProjection member stays
        // unchanged for the next flush.
        ViewProjection pass = viewProjection;
        pass.view = viewProjection.view * transform;
        pass.combined = pass.projection * pass.view;
        primitiveEffect->SetMatrices(&pass.projection);
        primitiveEffect->Apply();
        // With a buffer bound, GL would read the pointers below as offsets into it instead of as
        // memory addresses.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const int32_t position = primitiveEffect->GetPositionLocation();
        const int32_t color = primitiveEffect->GetColorLocation();
        const auto* base = reinterpret_cast<const uint8_t*>(vertices.data());
        if (position >= 0)
            glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, sizeof(PrimitiveVertex), base);
        if (color >= 0)
            glVertexAttribPointer(color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PrimitiveVertex),
                                  base + offsetof(PrimitiveVertex, color));
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        // A command stores only its first vertex, so its run ends where the next one starts, or at
        // the end of the list. Commands starting at 0 and 6 with 10 vertices draw 6 and 4.
        const int32_t end = i + 1 < commands.size() ? commands[i + 1].first : static_cast<int32_t>(vertices.size());
        const int32_t n = end - commands[i].first;
        const GLenum mode = ModeOf(commands[i].kind);
        if (n <= 0 || mode == GL_NONE)
            continue;
        ++drawCount;
        if (drawing)
            glDrawArrays(mode, commands[i].first, n);
    }
    if (drawing) {
        if (primitiveEffect->GetPositionLocation() >= 0)
            glDisableVertexAttribArray(primitiveEffect->GetPositionLocation());
        if (primitiveEffect->GetColorLocation() >= 0)
            glDisableVertexAttribArray(primitiveEffect->GetColorLocation());
    }
    begun = false;
}

} // namespace qrn
