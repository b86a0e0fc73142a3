/*
 * Works out a fade's opacity from its elapsed time and draws it as one filled rectangle over a
 * view. Draw only reads the fade; advancing elapsed is up to the caller.
 */
#include "Framework/Code/Common/Graphics/ScreenFade.h"

#include <algorithm>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"

namespace qrn {

float ScreenFade::Alpha(const ScreenFade& fade)
{
    // A duration of 0 counts as finished. With duration 2 and elapsed 0.5, t is 0.25, giving alpha
    // 0.25 towards the colour or 0.75 away from it.
    const float t = fade.duration > 0.0f ? std::clamp(fade.elapsed / fade.duration, 0.0f, 1.0f) : 1.0f;
    return fade.toColor != 0 ? t : 1.0f - t;
}

void ScreenFade::Draw(const ScreenFade& fade, const RenderContext& context)
{
    if (fade.viewIndex != -1 && fade.viewIndex != context.viewIndex)
        return;
    const std::vector<ScreenView>& views = GetScreenViews();
    // A fade for every view passes the first test even in the pre-render pass, whose index of -1
    // must not reach the list.
    if (context.primitiveBatch == nullptr || context.viewIndex < 0 ||
        static_cast<size_t>(context.viewIndex) >= views.size())
        return;
    const float alpha = Alpha(fade);
    if (alpha <= 0.0f)
        return;
    PrimitiveBatch& batch = *context.primitiveBatch;
    // The colour is not multiplied by alpha, so the blend mode has to do it.
    batch.Begin(ToNumber(BlendMode::NonPremultiplied), Matrix4::Identity());
    batch.AddFilledRect(views[context.viewIndex].visibleArea,
                        Color4(fade.color.r, fade.color.g, fade.color.b, alpha).ToRGBA8());
    batch.Flush();
}

} // namespace qrn
