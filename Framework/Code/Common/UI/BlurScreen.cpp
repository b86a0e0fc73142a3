#include "Framework/Code/Common/UI/BlurScreen.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

namespace {
// Not an owner: the one instance registers itself.
BlurScreen* g_instance = nullptr;

constexpr int32_t kTargetFormatRgba8 = 0;

int32_t RoundUpToEven(int32_t value)
{
    return value + (value & 1);
}

// Without loaded GL entry points (tests without a window) the batches only keep their books.
void Bind(const RenderTarget& target)
{
    if (GLEntryPointsLoaded())
        target.Bind(true);
}

void BindView(const ScreenView& view)
{
    if (GLEntryPointsLoaded())
        ScreenView::Bind(view);
}

// yDown puts y 0 at the top, as the views draw; without it y runs up like the rows of a
// target's texture, so a part of one target lands in the same part of the next.
void SetProjection(QuadBatch& batch, const fpRect& area, bool yDown)
{
    ViewProjection::SetOrthographic(area, batch.viewProjection, Matrix4::Identity(), -kScreenDepthUnits,
                                    kScreenDepthUnits, yDown);
}

// One quad showing the source rectangle of the texture stretched over the destination, tinted by
// colour; flipped turns it upside down.
void AddStretched(QuadBatch& batch, const Texture& texture, const fpRect& source, const fpRect& destination,
                  bool flipped = false, PackedColor colour = PackedColor::White())
{
    const float sy = destination.height / source.height;
    Matrix4 matrix = Matrix4::Scaling(destination.width / source.width, flipped ? -sy : sy, 1.0f);
    matrix.m[12] = destination.x;
    matrix.m[13] = flipped ? destination.y + destination.height : destination.y;
    batch.AddTransformed(texture, matrix, source, colour, PackedColor::White(), fpVector2(0.0f, 0.0f), 0);
}
} // namespace

BlurScreen::BlurScreen()
{
    QRN_ASSERT(g_instance == nullptr, "a second BlurScreen while one is alive");
    g_instance = this;
}

BlurScreen::~BlurScreen()
{
    half_[1].reset();
    half_[0].reset();
    full_.reset();
    effect_.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

PackedColor BlurScreen::VeiledTint()
{
    // Black at kDarkenAlpha over an opaque picture leaves this share of each channel.
    const auto share = static_cast<uint8_t>(255 - kDarkenAlpha);
    return PackedColor(share, share, share, 255);
}

BlurScreen* BlurScreen::GetInstance()
{
    return g_instance;
}

iVector2 BlurScreen::FullSizeFor(const iVector2& windowSize)
{
    return iVector2(RoundUpToEven(windowSize.x), RoundUpToEven(windowSize.y));
}

iVector2 BlurScreen::GetFullSize() const
{
    return full_ ? full_->GetSize() : iVector2(0, 0);
}

iVector2 BlurScreen::GetHalfSize() const
{
    return half_[0] ? half_[0]->GetSize() : iVector2(0, 0);
}

void BlurScreen::PrepareTargets(RenderContext& context)
{
    prepared_ = context.viewIndex == 0;
    if (!effect_)
        effect_ = std::make_unique<ColorTextureBlurEffect>();
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (!prepared_ || view == nullptr) {
        prepared_ = false;
        return;
    }
    const iVector2 size = FullSizeFor(iVector2(view->windowWidth, view->windowHeight));
    if (size.x <= 0 || size.y <= 0) {
        prepared_ = false;
        return;
    }
    if (!full_ || full_->GetSize().x != size.x || full_->GetSize().y != size.y) {
        const TextureSampling sampling;
        half_[1].reset();
        half_[0].reset();
        // Redrawn every frame: the order the renderers draw and sample fastest.
        constexpr TexelOrder order = TexelOrder::BlueFirst;
        full_ = RenderTarget::Create(kTargetFormatRgba8, sampling, size.x, size.y, order);
        half_[0] = RenderTarget::Create(kTargetFormatRgba8, sampling, size.x / 2, size.y / 2, order);
        half_[1] = RenderTarget::Create(kTargetFormatRgba8, sampling, size.x / 2, size.y / 2, order);
        ++generation_;
    }
    if (!full_) {
        prepared_ = false;
        return;
    }
    Bind(*full_);
}

void BlurScreen::Render(RenderContext& context, bool flushFirst)
{
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (prepared_ && view != nullptr && context.quadBatch != nullptr) {
        QuadBatch& quads = *context.quadBatch;
        if (flushFirst)
            quads.Flush();
        const iVector2 halfSize = half_[0]->GetSize();
        SetProjection(quads, fpRect(0.0f, 0.0f, static_cast<float>(halfSize.x), static_cast<float>(halfSize.y)), false);
        BlurPasses(context, kRadiusUnits);

        BindView(*view);
        SetProjection(quads, view->visibleArea, true);
        quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        // The passes kept the rows as the capture stored them, bottom first. The black veil is
        // laid on in the same draw, as the picture's tint: a second pass over every pixel of the
        // screen cost as much as the whole blur.
        AddStretched(quads, half_[0]->GetTexture(), GetBlurredArea(*view), view->visibleArea, true, VeiledTint());
        quads.Flush();
        if (flushFirst)
            quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    }
    prepared_ = false;
}

void BlurScreen::BlurPasses(RenderContext& context, float radius)
{
    const ScreenView* view = FindScreenView(context.viewIndex);
    QRN_ASSERT(view != nullptr && full_ && half_[0] && half_[1] && effect_ && context.quadBatch != nullptr,
               "blur passes without prepared targets");
    QuadBatch& quads = *context.quadBatch;
    const fpRect used = GetBlurredArea(*view);
    const float step = GetStepTexels(*view, radius, effect_->blurSteps);

    // Downsample: the capture into the used part of the first half target.
    Bind(*half_[0]);
    quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Opaque));
    AddStretched(quads, full_->GetTexture(),
                 fpRect(0.0f, 0.0f, static_cast<float>(view->windowWidth), static_cast<float>(view->windowHeight)),
                 used);
    quads.Flush();

    const Texture halfTexture = half_[0]->GetTexture();
    const float texelWidth = 1.0f / halfTexture.rect.width;
    const float texelHeight = 1.0f / halfTexture.rect.height;
    // Samples stay inside the downsampled image, half a texel in from its edges.
    effect_->uvClamp[0] = 0.5f * texelWidth;
    effect_->uvClamp[1] = 0.5f * texelHeight;
    effect_->uvClamp[2] = (used.width - 0.5f) * texelWidth;
    effect_->uvClamp[3] = (used.height - 0.5f) * texelHeight;
    // The used area and one texel around it, so the edge texels are written too.
    const fpRect area(-1.0f, -1.0f, used.width + 2.0f, used.height + 2.0f);
    for (int pass = 0; pass < 4; ++pass) {
        const RenderTarget& source = *half_[pass % 2];
        const RenderTarget& destination = *half_[(pass + 1) % 2];
        const bool horizontal = pass % 2 == 0;
        effect_->blurUVDir[0] = horizontal ? step * texelWidth : 0.0f;
        effect_->blurUVDir[1] = horizontal ? 0.0f : step * texelHeight;
        Bind(destination);
        quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Opaque), effect_.get());
        AddStretched(quads, source.GetTexture(), area, area);
        quads.Flush();
    }
}

fpRect BlurScreen::GetBlurredArea(const ScreenView& view)
{
    return fpRect(0.0f, 0.0f, static_cast<float>(view.windowWidth) * 0.5f,
                  static_cast<float>(view.windowHeight) * 0.5f);
}

float BlurScreen::GetStepTexels(const ScreenView& view, float radius, int32_t samples)
{
    return view.scale * radius * 0.5f / static_cast<float>(3 * samples - 2);
}

} // namespace qrn
