// The cutscene bands; the captions are drawn by the renderer's pass.
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

namespace {

// Draws black bars in from the top and bottom edges of the visible area. Advance moves progress
// between 0 and easeTime and picks the ratio; the const Draw turns both into a bar height, so it
// shows whatever the last Advance left.
constexpr const char* kSafeAreaScale = "Screen.SafeAreaScale";

} // namespace

void Letterbox::Advance(std::uint32_t newMode, float dt)
{
    mode = newMode;
    if (mode != 0 && progress < easeTime) {
        progress = std::min(progress + dt, easeTime);
        // Set only while easing in: the bars keep their ratio on the way out, and a change between
        // two nonzero modes at full progress leaves it alone.
        currentRatio = mode == 2 ? thickRatio : ratio;
    } else if (mode == 0 && progress > 0.0f) {
        progress = std::max(progress - dt, 0.0f);
    }
}

void Letterbox::Draw(RenderContext& context) const
{
    if (progress <= 0.0f || context.primitiveBatch == nullptr)
        return;
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (view == nullptr)
        return;
    const fpRect& vis = view->visibleArea;
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const float safeArea =
        settings != nullptr && settings->HasSetting(kSafeAreaScale) ? settings->GetFloat(kSafeAreaScale) : 0.0f;
    // A ratio of 0 would make the band infinite: such a box frames nothing, so no band.
    const float framed = currentRatio > 0.0f ? view->virtualWidth / currentRatio : view->virtualHeight;
    // A 1920 by 1080 view with ratio 2.4 and safe area 0 gives framed = 800 and bars of (1080 -
    // 800) / 2 = 140.
    const float bar = std::round((view->virtualHeight - framed + vis.height * safeArea) / 2.0f);
    // Quadratic ease-out: half the time gives 1 - 0.5 * 0.5 = 0.75 of the bar.
    const float eased = easeTime > 0.0f ? 1.0f - (1.0f - progress / easeTime) * (1.0f - progress / easeTime) : 1.0f;
    const float height = eased * bar;

    PrimitiveBatch& batch = *context.primitiveBatch;
    batch.Begin(ToNumber(BlendMode::Alpha), Matrix4::Identity());
    const PackedColor black(0, 0, 0, 255);
    batch.AddFilledRect(fpRect(vis.x, vis.y, vis.width, height), black);
    batch.AddFilledRect(fpRect(vis.x, vis.y + vis.height - height, vis.width, height), black);
    batch.Flush();
}

} // namespace qrn
