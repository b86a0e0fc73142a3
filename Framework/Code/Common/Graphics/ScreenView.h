#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// One view of the window: where it sits in the window and which part of the virtual
// screen it shows.
struct ScreenView
{
    int32_t windowWidth = 960;
    int32_t windowHeight = 540;
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t viewW = 960;
    int32_t viewH = 540;
    fpRect visibleRect;
    float virtualWidth = 1920.0f;
    float virtualHeight = 1080.0f;
    float scale = 0.5f;

    // Binds the default framebuffer and the view's viewport (needs a current context).
    static void Bind(const ScreenView& view);
    // Recomputes scale and visible area after the window size changed.
    static void UpdateScale(ScreenView& view);
};

// The global view list.
std::vector<ScreenView>& GetScreenViews();
// Leaves exactly one default view.
void InitScreenViews();

} // namespace qrn
