#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// How a view picks its pixels per virtual unit.
enum class ScreenScaleMode : int32_t
{
    FitHeight = 1, // also 0 and any number not listed
    Mean = 2,
    WholeOrReciprocal = 3,
    Unit = 4,
};

// One view of the window: where it sits in the window (pixels, y from the top) and which
// part of the virtual design space it shows.
struct ScreenView
{
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    fpRect visibleArea;
    float virtualWidth = 0.0f;
    float virtualHeight = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scale = 1.0f;
    int32_t scaleMode = 0;
    float scaleFactor = 1.0f;

    // Binds the window's framebuffer and the view's viewport (needs a current context).
    static void Bind(const ScreenView& view);
    // Recomputes scale, offsets and visible area; a view without a size keeps its values.
    static void UpdateScale(ScreenView& view);
};

// The global view list.
std::vector<ScreenView>& GetScreenViews();
size_t GetScreenViewCount();
// The view of that index, or null when there is none.
const ScreenView* FindScreenView(int32_t index);
// Leaves exactly one view; an added one starts as a new record.
void InitScreenViews();

} // namespace qrn
