/*
 * Animates and draws a marker for one point of the battle. Update moves the phase t, which first
 * falls from the start scale to 1 and then swings between ScaleMin and 1; Draw derives the
 * marker's place, the arrow's pull-back and the crosshair's lift from that same t. Position, view
 * and view matrix are only read here, so they must be set before Draw.
 */
#include "Game/World/Pointer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Mission/PointerDefinition.h"

namespace qrn {
namespace {

constexpr const char* kSafeAreaSetting = "Screen.SafeAreaScale";

Texture LoadNamed(TextureHandler& textures, mapped_const_string_ref name)
{
    if (name.empty())
        return {};
    return textures.GetTexture(name.str());
}

// A texture with no name is left empty by LoadNamed, and Draw skips it through this test.
bool IsLoaded(const Texture& texture)
{
    return texture.physical != nullptr;
}

fpVector2 Middle(const Texture& texture)
{
    return {texture.rect.width * 0.5f, texture.rect.height * 0.5f};
}

} // namespace

Pointer::Pointer(std::shared_ptr<const PointerDefinition> made) : definition(std::move(made))
{
    t = definition->ScaleStart;
}

void Pointer::Update(float dt, double time)
{
    const PointerDefinition& d = *definition;
    // Cleared on each update, so a request has to set it again every frame.
    keepAlive = false;
    float s = 0.0f;
    // Fly-in: t shrinks linearly and stops at exactly 1, which hands over to the bounce. With
    // speed 2 and dt 0.1, t goes from 1.5 to 1.3.
    if (t > 1.0f) {
        t = std::max(1.0f, t - d.ScaleDownSpeed * dt);
        s = t;
    } else {
        // The swing reverses at either end, and t is set onto the limit so that a long frame
        // cannot overshoot it.
        if (descending) {
            t -= d.ScaleBounceSpeed * dt;
            if (d.ScaleMin >= t) {
                descending = false;
                t = d.ScaleMin;
            }
        } else {
            t += d.ScaleBounceSpeed * dt;
            if (t >= 1.0f) {
                descending = true;
                t = 1.0f;
            }
        }
        s = EvaluateEasing(EasingType::SmoothStep, t);
    }
    scaleX = s;
    scaleY = s;
    if (d.BounceHeight > 0.0f) {
        // The absolute cosine gives hops between 0 and BounceHeight, one per second at BounceSpeed
        // 1. The height test above also protects the division below. With BounceScale 0.2 the
        // marker is 1.2 times as large at the top of a hop.
        bounceOffset = d.BounceHeight * std::abs(std::cos(d.BounceSpeed * static_cast<float>(time) * kPi));
        const float grow = d.BounceScale * bounceOffset / d.BounceHeight + 1.0f;
        scaleX *= grow;
        scaleY *= grow;
    }
}

// Scales the step from inside to point by the smallest fraction that meets a crossed side. For a
// rectangle from 0 to 100 on both axes, inside (50, 50) and point (250, 100), x gives 50 / 200 =
// 0.25, so the result is (100, 62.5).
fpVector2 ClipToRect(const fpRect& rect, const fpVector2& inside, const fpVector2& point)
{
    const fpVector2 delta = point - inside;
    float along = 1.0f;
    if (point.x > rect.Right() && delta.x != 0.0f)
        along = std::min(along, (rect.Right() - inside.x) / delta.x);
    else if (point.x < rect.x && delta.x != 0.0f)
        along = std::min(along, (rect.x - inside.x) / delta.x);
    if (point.y > rect.Bottom() && delta.y != 0.0f)
        along = std::min(along, (rect.Bottom() - inside.y) / delta.y);
    else if (point.y < rect.y && delta.y != 0.0f)
        along = std::min(along, (rect.y - inside.y) / delta.y);
    return inside + delta * std::clamp(along, 0.0f, 1.0f);
}

void Pointer::Draw(ITextureBatch& batch, TextureHandler& textures)
{
    const PointerDefinition& d = *definition;
    // The flag drops after one attempt, even if an image came back empty, so later frames do not
    // load again.
    if (texturesPending) {
        arrow = LoadNamed(textures, d.Arrow);
        crosshair = LoadNamed(textures, d.Crosshair);
        // Only loaded here: the minimap draws it.
        minimap = LoadNamed(textures, d.Minimap);
        texturesPending = false;
    }

    const fpVector2 centre(view.x + view.width * 0.5f, view.y + view.height * 0.5f);
    // During the fly-in the marker travels from the screen centre to its point.
    float travelled = 1.0f;
    // 1 / t rises to 1 as t falls to 1, so the marker reaches its point just when the bounce
    // begins.
    if (t > 1.0f)
        travelled = EvaluateEasing(EasingType::SmoothStep, 1.0f / t);
    const fpVector2 marker = centre + (position - centre) * travelled;

    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const float safeArea =
        settings != nullptr && settings->HasSetting(kSafeAreaSetting) ? settings->GetFloat(kSafeAreaSetting) : 0.0f;
    // A positive value widens the view and a negative one narrows it. With no inflation, width
    // 1000 and safe area 0.1 it is -50, which leaves 900 units starting 50 further in.
    const float growX = d.ViewportInflation - view.width * safeArea * 0.5f;
    const float growY = d.ViewportInflation - view.height * safeArea * 0.5f;
    const fpRect safe(view.x - growX, view.y - growY, view.width + 2.0f * growX, view.height + 2.0f * growY);

    // 0 at ScaleMin and 1 at t = 1; with ScaleMin 0.8, t = 0.9 gives 0.5. It exceeds 1 during the
    // fly-in, hence the clamp for the crosshair's lift.
    const float phase = (t - d.ScaleMin) / (1.0f - d.ScaleMin);
    const fpVector2 scale(scaleX, scaleX);
    // Without an arrow image, a marker outside the border falls through to the crosshair.
    if (!safe.Contains(marker) && IsLoaded(arrow)) {
        const fpVector2 border = ClipToRect(safe, centre, marker);
        const fpVector2 direction = fpVector2::Direction(centre, marker);
        const float pullBack = d.BounceAmount * EvaluateEasing(EasingType::SmoothStep, phase);
        const fpVector2 at = viewMatrix.TransformPoint(border - direction * pullBack);
        batch.AddRotated(arrow, at, PackedColor::White(), PackedColor::White(), std::atan2(direction.y, direction.x),
                         Middle(arrow), scale, 0, 0.0f);
        return;
    }
    if (!IsLoaded(crosshair))
        return;
    const float lift = d.ScaleHeight * EvaluateEasing(EasingType::SmoothStep, std::clamp(phase, 0.0f, 1.0f));
    // The lift is subtracted before the view transform and so scales with it, while
    // CrosshairOffset is added afterwards in transformed units.
    const fpVector2 at =
        viewMatrix.TransformPoint(fpVector2(marker.x, marker.y - (lift + bounceOffset))) + d.CrosshairOffset;
    batch.AddRotated(crosshair, at, PackedColor::White(), PackedColor::White(), 0.0f, Middle(crosshair), scale, 0,
                     0.0f);
}

} // namespace qrn
