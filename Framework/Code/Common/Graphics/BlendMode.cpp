/*
 * Turns a blend mode number into OpenGL state for later draws, resetting the shared mask, enable
 * flag and equation first so that nothing set by an earlier mode carries over.
 */
#include "Framework/Code/Common/Graphics/BlendMode.h"

#include <GL/glew.h>

namespace qrn {

void ApplyBlendMode(int32_t mode)
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    switch (static_cast<BlendMode>(mode)) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        break;
    case BlendMode::Alpha:
    case BlendMode::Premultiplied:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
    case BlendMode::AdditivePremultiplied:
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case BlendMode::Subtractive:
        glBlendFunc(GL_ONE, GL_ONE);
        // The result is destination minus source: 0.8 on screen and 0.3 drawn leave 0.5.
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        break;
    case BlendMode::NonPremultiplied:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Multiplicative:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case BlendMode::MultiplicativeX2:
        // Adds source times destination twice, so a source of 0.5 leaves the destination as it
        // was.
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        break;
    case BlendMode::MaxAlpha:
        // Only alpha is written here; the reset at the top of the next call turns colour back on.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        [[fallthrough]];
    case BlendMode::Max:
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_MAX);
        break;
    }
}

} // namespace qrn
