#pragma once

#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"

namespace qrn {

struct RenderContext;

// The coloured veil laid over a view while the game changes state.
struct ScreenFade
{
    Color3 color;
    float unused = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    int32_t toColor = 0;    // non-zero: clear to colour; 0: colour to clear
    int32_t viewIndex = -1; // -1: every view

    // The veil's alpha: elapsed / duration clamped to 0..1, reversed when fading out.
    static float Alpha(const ScreenFade& fade);
    // Draws the veil over the visible area of the context's view with its primitive batch.
    static void Draw(const ScreenFade& fade, const RenderContext& context);
};

} // namespace qrn
