/*
 * Keeps the list of views and computes how each maps virtual units to window pixels. UpdateScale
 * picks a scale by the view's mode, centres the virtual area and derives the visible rectangle; it
 * must run again after a size, mode or factor changes.
 */
#include "Framework/Code/Common/Graphics/ScreenView.h"

#include <GL/glew.h>

#include <cmath>

#include "Framework/Code/Common/Graphics/RenderTarget.h"

namespace qrn {

namespace {

// The whole number nearest to a when a is at least this; below it the nearest reciprocal.
constexpr float kWholeScaleThreshold = 0.75f;

float ChooseScale(const ScreenView& view)
{
    const float rx = static_cast<float>(view.width) / view.virtualWidth;
    const float ry = static_cast<float>(view.height) / view.virtualHeight;
    switch (static_cast<ScreenScaleMode>(view.scaleMode)) {
    case ScreenScaleMode::Mean:
        return (rx + ry) * 0.5f;
    case ScreenScaleMode::WholeOrReciprocal: {
        const float a = (rx + ry) * 0.5f;
        if (a >= kWholeScaleThreshold)
            return std::round(a);
        int n = 2;
        // Starts from 1/2 and moves to smaller reciprocals while they come closer to a. For 0.4,
        // 1/3 beats 1/2 and 1/4 is further off, so the result is 1/3; 0.7 stays at 1/2.
        if (std::fabs(1.0f / 3.0f - a) < std::fabs(0.5f - a)) {
            n = 3;
            while (std::fabs(1.0f / static_cast<float>(n + 1) - a) < std::fabs(1.0f / static_cast<float>(n) - a))
                ++n;
        }
        return 1.0f / static_cast<float>(n);
    }
    case ScreenScaleMode::Unit:
        return 1.0f;
    default:
        return ry;
    }
}

} // namespace

std::vector<ScreenView>& GetScreenViews()
{
    static std::vector<ScreenView> views;
    return views;
}

// The pointer leads into the global list, so adding or removing views can invalidate it.
const ScreenView* FindScreenView(int32_t index)
{
    const std::vector<ScreenView>& views = GetScreenViews();
    if (index < 0 || static_cast<size_t>(index) >= views.size())
        return nullptr;
    return &views[static_cast<size_t>(index)];
}

size_t GetScreenViewCount()
{
    return GetScreenViews().size();
}

void InitScreenViews()
{
    // An existing first view keeps its values.
    GetScreenViews().resize(1);
}

void ScreenView::Bind(const ScreenView& view)
{
    BindFramebuffer(0);
    // GL measures from the bottom: in a 720-high window, a view at y 0 with height 360 starts at
    // 360.
    glViewport(view.x, view.windowHeight - view.y - view.height, view.width, view.height);
}

void ScreenView::UpdateScale(ScreenView& view)
{
    if ((view.windowWidth == 0 && view.windowHeight == 0) || view.width <= 0 || view.height <= 0 ||
        view.virtualWidth <= 0.0f || view.virtualHeight <= 0.0f)
        return;
    view.scale = ChooseScale(view) * view.scaleFactor;
    const float w = static_cast<float>(view.width);
    const float h = static_cast<float>(view.height);
    // The leftover space is split evenly. A 1000x600 view of a 400x300 space at scale 2 has
    // offsets 100 and 0, and its visible area starts at x -50 and is 500 wide. An offset is
    // negative when the virtual area is larger than the view.
    view.offsetX = (w - view.scale * view.virtualWidth) * 0.5f;
    view.offsetY = (h - view.scale * view.virtualHeight) * 0.5f;
    view.visibleArea = fpRect{-view.offsetX / view.scale, -view.offsetY / view.scale, w / view.scale, h / view.scale};
}

} // namespace qrn
