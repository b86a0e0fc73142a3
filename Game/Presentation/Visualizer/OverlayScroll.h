#pragma once
// The drifting overlay texture of glowing effects: it scrolls along y and sways along x in world
// units, so strips and smoke shimmer without their own animation.

namespace qrn {

class ColorTextureOverlay;
struct Texture;

// Binds the texture's picture as the effect's overlay and maps world points onto it at the time
// in seconds. Nothing without a picture.
void ApplyOverlayScroll(ColorTextureOverlay& effect, const Texture& texture, double time);

} // namespace qrn
