#pragma once
// The soft, darkened backdrop behind open menus. Drawing code brackets the backdrop scene:
// PrepareTargets redirects it into an off-screen target of the window's size, Render blurs the
// capture at half its size and draws it back darkened; the menus then draw sharp on top.
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class ColorTextureBlurEffect;
class RenderTarget;
struct PackedColor;
struct RenderContext;
struct ScreenView;

class BlurScreen
{
public:
    // The blur's reach in view units at scale 1.
    static constexpr float kRadiusUnits = 50.0f;
    // Alpha of the black laid over the blurred image, out of 255.
    static constexpr int32_t kDarkenAlpha = 180;
    // The tint the blurred image is drawn back with: the same as that black laid over it.
    static PackedColor VeiledTint();

    // The one instance registers itself; its owner is the program's services owner.
    BlurScreen();
    ~BlurScreen();
    BlurScreen(const BlurScreen&) = delete;
    BlurScreen& operator=(const BlurScreen&) = delete;

    // The instance alive now, or null.
    static BlurScreen* GetInstance();
    // The full target's size for a window: both sides rounded up to even numbers.
    static iVector2 FullSizeFor(const iVector2& windowSize);

    // Before drawing the backdrop scene of a view; only view 0 is blurred.
    void PrepareTargets(RenderContext& context);
    // After the backdrop scene, before the menus. With flushFirst the context's quad batch is
    // drawn out first, so its queued quads land in the capture, and its state reset afterwards.
    void Render(RenderContext& context, bool flushFirst);
    // One downsample into the first half target and four one-way passes; the result ends in the
    // first half target's blurred area. Needs prepared targets.
    void BlurPasses(RenderContext& context, float radius);
    // The part of the half targets the blur works in: half the view's window size.
    static fpRect GetBlurredArea(const ScreenView& view);
    // The distance between two samples of a pass, in texels of the half-size image.
    static float GetStepTexels(const ScreenView& view, float radius, int32_t samples);

    bool IsPrepared() const { return prepared_; }
    // Zero sizes while the targets are not made.
    iVector2 GetFullSize() const;
    iVector2 GetHalfSize() const;
    // Changes each time the targets are made anew.
    uint32_t GetTargetGeneration() const { return generation_; }

private:
    std::unique_ptr<ColorTextureBlurEffect> effect_;
    std::unique_ptr<RenderTarget> full_;
    std::unique_ptr<RenderTarget> half_[2];
    bool prepared_ = false;
    uint32_t generation_ = 0;
};

} // namespace qrn
