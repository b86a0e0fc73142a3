/*
 * Points an effect's overlay at a picture and gives it a time-dependent matrix for the texture
 * coordinates.
 */
#include "Game/Presentation/Visualizer/OverlayScroll.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"

namespace qrn {

void ApplyOverlayScroll(ColorTextureOverlay& effect, const Texture& texture, double time)
{
    if (texture.physical == nullptr)
        return;
    const PhysicalTexture& picture = *texture.physical;
    const float w = std::max(static_cast<float>(picture.textureWidth), 1.0f);
    const float h = std::max(static_cast<float>(picture.textureHeight), 1.0f);
    const double rectHeight = texture.rect.height;
    // Wraps at the picture's height: 64 at 7 seconds gives 70 - 64 = 6. fmod by zero would give
    // NaN.
    const float a = rectHeight > 0.0 ? static_cast<float>(std::fmod(10.0 * time, rectHeight)) : 0.0f;
    const float b = static_cast<float>(6.5 * std::cos(0.89 * time) + 13.0 * std::cos(0.56 * time));
    Matrix4 t;
    // Offsets are divided like the scale, so u is (x + b) / w.
    t.m[0] = 1.0f / w;
    t.m[5] = 1.0f / h;
    t.m[12] = b / w;
    t.m[13] = a / h;
    effect.overlayTexture = picture.glName;
    effect.overlayTexGen = t;
}

} // namespace qrn
