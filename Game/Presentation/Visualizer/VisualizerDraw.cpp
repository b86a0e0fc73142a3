// One frame of the battle: the order of the passes, the perspective of the world passes, the
// uniforms of the light overlay, and the small screen passes (pointers, world texts, captions).
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "Game/Presentation/Visualizer/OverlayScroll.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/Pointer.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"

namespace qrn {

namespace {

// The camera's distance never drops below the width a 1920-wide view sees at scale 1.
constexpr float kReferenceWidth = 1920.0f;
// Used for the vertical kernel scale of the ambient occlusion, as the width is for the horizontal
// one.
constexpr float kReferenceHeight = 1080.0f;

// Searches the effect and then its children, depth first, and stops at the first particle found. A
// parent without particles still counts as live while a nested child has some.
bool HasLiveParticles(const ParticleEffect& effect)
{
    if (!effect.GetParticles().empty())
        return true;
    for (const std::shared_ptr<ParticleEffect>& child : effect.GetChildren())
        if (child != nullptr && HasLiveParticles(*child))
            return true;
    return false;
}

// Name 0 is OpenGL's value for no texture, so a missing picture can be handed to an effect without
// a special case.
std::uint32_t GLNameOf(const Texture& texture)
{
    return texture.physical != nullptr ? texture.physical->glName : 0u;
}

std::uint32_t GLNameOf(const RenderTarget* target)
{
    return target != nullptr && target->texture != nullptr ? target->texture->glName : 0u;
}

Matrix4 ToMatrix4(const fpMatrix4& m)
{
    // Row vectors with the translation in 12..14 lie in memory as GL's column-major form.
    Matrix4 r;
    std::copy(std::begin(m.m), std::end(m.m), r.m);
    return r;
}

fpRect VisibleArea(const RenderContext& context)
{
    // An index without a view gives a default rectangle, so callers get an area to test rather
    // than a null pointer.
    const ScreenView* view = FindScreenView(context.viewIndex);
    return view != nullptr ? view->visibleArea : fpRect();
}

float RoundHalfAway(float value)
{
    // Halves move away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
    return value > 0.0f ? std::floor(value + 0.5f) : std::ceil(value - 0.5f);
}

// The fraction of a World text still shown by its fade; 1 without a running fade.
float FadeValue(const WorldText& text)
{
    // The negated comparison also catches a NaN duration, and it keeps zero out of the division
    // below. With 0.5 left of 2 the result is 0.25.
    if (!text.fade.running || !(text.fade.duration > 0.0f))
        return 1.0f;
    return std::clamp(text.fade.timeLeft / text.fade.duration, 0.0f, 1.0f);
}

} // namespace

// Puts the eye over the centre of the visible rectangle and flips y and z, because world y grows
// downward. The entries not set here come from the default matrix.
Matrix4 Visualizer::CameraViewMatrix() const
{
    const fpRect& r = camera.visibleRect;
    Matrix4 v;
    v.m[5] = -1.0f;
    v.m[10] = -1.0f;
    // A rectangle at x 100 and 800 wide gives -500, which brings its centre to 0. The y term has
    // the opposite sign because y is flipped above.
    v.m[12] = -(r.x + r.width * 0.5f);
    v.m[13] = r.y + r.height * 0.5f;
    // Has to use the same distance as the field of view in Draw; otherwise the plane at depth 0
    // would no longer fill the view exactly.
    v.m[14] = -std::max(r.width, kReferenceWidth);
    return v;
}

// The order is part of the result. The batches carry their projection from pass to pass: the
// backdrop and speed trail use the one already set, the world passes the perspective, and the last
// passes a flat screen projection.
void Visualizer::Draw(RenderContext& context)
{
    // 1-2: behind everything, in the screen view's projection.
    if (backdrop != nullptr && !switches.hideBg)
        backdrop->DrawBack(context);
    // Asking for particles first avoids opening and flushing a batch for a trail that has nothing
    // to show.
    if (speedTrail != nullptr && context.quadBatch != nullptr && HasLiveParticles(*speedTrail)) {
        context.quadBatch->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Premultiplied));
        speedTrail->Draw(*context.quadBatch, Matrix4::Identity());
        context.quadBatch->Flush();
    }
    // While the map is open the frame ends here, with just the back layer and the speed trail
    // drawn.
    if (world != nullptr && world->gameSession != nullptr && world->gameSession->mapOpen)
        return;
    const fpRect& visible = camera.visibleRect;
    // A minimised window has no area: the perspective would divide by it.
    const fpRect screenArea = VisibleArea(context);
    if (!(visible.width > 0.0f) || !(visible.height > 0.0f) || !(screenArea.height > 0.0f))
        return;

    // 4: the world in perspective; a quad at depth 0 covers what the 2D camera shows.
    const float distance = std::max(visible.width, kReferenceWidth);
    // Up to a width of 1920 the camera stays put and the angle changes: 960 gives 2 * atan(0.25),
    // about 28 degrees. Beyond that the angle holds at 2 * atan(0.5), about 53 degrees, and the
    // camera moves back instead.
    const float fovX = 2.0f * std::atan((visible.width * 0.5f) / distance);
    ViewProjection worldProjection;
    // The depth range grows with the distance, from half of it to twenty times it, so the plane at
    // depth 0, which lies exactly at the distance, stays inside at any zoom.
    ViewProjection::SetPerspectiveHorizontal(worldProjection, context, CameraViewMatrix(), fovX, distance * 0.5f,
                                             distance * 20.0f, 1.0f);
    if (context.quadBatch != nullptr)
        ViewProjection::Copy(context.quadBatch->viewProjection, worldProjection);
    if (context.primitiveBatch != nullptr)
        ViewProjection::Copy(context.primitiveBatch->viewProjection, worldProjection);
    if (lightBatch != nullptr)
        ViewProjection::Copy(lightBatch->viewProjection, worldProjection);

    // 5: the smoke overlay scrolls along y and sways along x.
    if (overlayEffect != nullptr)
        ApplyOverlayScroll(*overlayEffect, laserSmokeTexture, time);

    // The light map covers the rectangle it was rendered for.
    Matrix4 lightMatrix;
    // Maps world positions to 0..1 across the light map. For a rectangle at x 200 and 1000 wide, x
    // = 700 becomes 0.7 - 0.2 = 0.5. An empty rectangle would divide by zero, so the matrix then
    // keeps its default.
    if (cullRect.width > 0.0f && cullRect.height > 0.0f) {
        lightMatrix.m[0] = 1.0f / cullRect.width;
        lightMatrix.m[5] = 1.0f / cullRect.height;
        lightMatrix.m[12] = -cullRect.x / cullRect.width;
        lightMatrix.m[13] = -cullRect.y / cullRect.height;
    }
    if (lightBatch != nullptr) {
        // 6: ambient occlusion keeps the last active frame's uniforms while it is off.
        if (IsAOActive() && aoEffect != nullptr) {
            aoEffect->overlayTexGen = lightMatrix;
            aoEffect->overlayTexture = GLNameOf(lightTarget);
            aoEffect->lightSettingLut = GLNameOf(lightSettingLut);
            aoEffect->depthTexture = GLNameOf(depthTarget.get());
            aoEffect->randomRotationTexture = aoRotationTexture != nullptr ? aoRotationTexture->glName : 0u;
            // Without a depth target a size of 1 by 1 stands in, and the divisions below also take
            // at least 1, so a zero size cannot reach them.
            const iVector2 depthSize = depthTarget != nullptr ? depthTarget->GetSize() : iVector2(1, 1);
            // One texel of the depth target, enlarged as the camera zooms in. A visible width of
            // 960 with a target 1920 wide gives 2 / 1920, which is two texels.
            aoEffect->kernelScale[0] = (kReferenceWidth / visible.width) / static_cast<float>(std::max(depthSize.x, 1));
            aoEffect->kernelScale[1] =
                (kReferenceHeight / visible.height) / static_cast<float>(std::max(depthSize.y, 1));
            // SetTileMapOffsets writes to whichever effect the batch currently points at, so the
            // effect has to be chosen before the call.
            lightBatch->effect = aoEffect.get();
            SetTileMapOffsets();
        }
        // 7: the plain light overlay.
        LightOverlayEffect& plain = *lightBatch->defaultEffect;
        // Chosen after the ambient occlusion effect, so the batch leaves this block pointing at
        // the plain overlay whether or not the occlusion ran. The offsets have to be written again
        // because each effect holds its own copy.
        lightBatch->effect = &plain;
        plain.overlayTexGen = lightMatrix;
        plain.overlayTexture = GLNameOf(lightTarget);
        plain.lightSettingLut = GLNameOf(lightSettingLut);
        SetTileMapOffsets();
    }

    // 8-12: the world.
    if (backdrop != nullptr)
        backdrop->DrawFront(context);
    // The hull goes first so that the light overlay falls on it. Sight lines and the actor pass
    // follow the light, so the overlay is not laid over bars and icons.
    DrawHull(context);
    DrawLightOverlay(context);
    DrawSightLines(context);
    DrawActors(context);

    // 13: the screen passes, in the view's virtual units; the light batch keeps the world.
    if (context.quadBatch != nullptr)
        ViewProjection::SetOrthographic(screenArea, context.quadBatch->viewProjection, Matrix4::Identity(),
                                        -kScreenDepthUnits, kScreenDepthUnits, true);
    if (context.primitiveBatch != nullptr)
        ViewProjection::SetOrthographic(screenArea, context.primitiveBatch->viewProjection, Matrix4::Identity(),
                                        -kScreenDepthUnits, kScreenDepthUnits, true);
    // These passes rely on the flat projection just set. The light map view comes last because its
    // opaque full-screen pictures would otherwise be drawn over.
    DrawPointers(context);
    DrawWorldTexts(context);
    DrawLetterbox(context);
    DrawLightMapView(context);
}

// Fills the current effect's table of tile map positions; it does nothing until the light batch
// has an effect.
void Visualizer::SetTileMapOffsets()
{
    if (lightBatch == nullptr || lightBatch->effect == nullptr)
        return;
    // Four floats for each of four slots, of which just the first two are used. Starting from
    // zeros clears the slots that no tile map holds any more.
    float offsets[16] = {};
    for (const auto& [id, visual] : tileMapVisuals) {
        // The slot is used as an index into the array, so anything outside 0..3 would write past
        // its ends.
        if (visual == nullptr || visual->slot < 0 || visual->slot > 3)
            continue;
        const fpVector2 p = visual->tileMap != nullptr ? visual->tileMap->GetPosition() : fpVector2();
        // Slot 2, for example, fills entries 8 and 9.
        offsets[visual->slot * 4] = p.x;
        offsets[visual->slot * 4 + 1] = p.y;
    }
    std::copy(std::begin(offsets), std::end(offsets), lightBatch->effect->offsets);
}

// The pieces of all tile maps share one batch, and each is moved by the position of its own map,
// so a moving map needs no change to its pieces.
void Visualizer::DrawHull(RenderContext& context)
{
    if (switches.hideHull || context.quadBatch == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));
    for (const auto& [id, visual] : tileMapVisuals) {
        if (visual == nullptr)
            continue;
        const fpVector2 p = visual->tileMap != nullptr ? visual->tileMap->GetPosition() : fpVector2();
        for (const HullDecal& piece : visual->hull.backDecals) {
            // A full shared batch draws what it holds rather than dropping the piece.
            if (batch.IsFull()) {
                // The flush is followed by a Begin with the same matrix and blend mode, so the
                // remaining pieces are drawn just like those before them.
                batch.Flush();
                batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));
            }
            DrawHullPiece(batch, piece, p);
        }
    }
    batch.Flush();
}

void Visualizer::DrawHullPiece(ITextureBatch& batch, const HullDecal& piece, const fpVector2& p) const
{
    // Piece bounds are stored relative to the tile map; adding its position makes them comparable
    // with the camera's rectangle. They serve the visibility test and the debug outline, while the
    // picture itself is placed by the piece's own position.
    const fpRect r(piece.visualBounds.x + p.x, piece.visualBounds.y + p.y, piece.visualBounds.width,
                   piece.visualBounds.height);
    const fpRect& cam = camera.visibleRect;
    // Strictly inside: a piece that only touches the view's edge is not drawn.
    if (!(r.x < cam.x + cam.width && r.y < cam.y + cam.height && r.x + r.width > cam.x && r.y + r.height > cam.y))
        return;
    const HullDecalDefinition* definition = piece.definition;
    // Bit 2 mirrors along x and bit 1 along y, so both together give 3. A piece without a
    // definition is drawn unmirrored at depth 0.
    const std::uint32_t flips =
        definition != nullptr ? (definition->FlipX ? 2u : 0u) | (definition->FlipY ? 1u : 0u) : 0u;
    const float depth = definition != nullptr ? definition->Depth : 0.0f;
    batch.AddRotatedScaled(piece.texture, piece.position + p, piece.texture.rect, piece.color, PackedColor(),
                           piece.rotation, piece.originOffset, fpVector2(piece.scaleX, piece.scaleY), flips, depth);
    // Reached only by pieces that passed the visibility test, so pieces outside the view get no
    // outlines. The first switch outlines the visual bounds, the second the collision bounds.
    if (services.debugDraw != nullptr) {
        const PackedColor red(255, 0, 0, 255);
        if (switches.showObjectBBs)
            services.debugDraw->AddRect(r, 0.0f, red);
        if (switches.showDecalBBs) {
            const fpRect& c = piece.collisionBounds;
            services.debugDraw->AddRect(fpRect(c.x + p.x, c.y + p.y, c.width, c.height), 0.0f, red);
        }
    }
}

// Runs after Draw has switched to the screen projection. With no pointers it returns before
// opening a batch.
void Visualizer::DrawPointers(RenderContext& context)
{
    if (context.quadBatch == nullptr || world == nullptr || textureHandler == nullptr || world->pointers.empty())
        return;
    QuadBatch& batch = *context.quadBatch;
    batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));
    for (const auto& [key, pointer] : world->pointers)
        if (pointer != nullptr)
            pointer->Draw(batch, *textureHandler);
    batch.Flush();
}

void Visualizer::DrawWorldTexts(RenderContext& context)
{
    if (context.quadBatch == nullptr || worldTextVisuals == nullptr || worldTextVisuals->Visuals().empty())
        return;
    QuadBatch& batch = *context.quadBatch;
    // Placed by the 2D camera in screen units: no perspective scaling.
    batch.Begin(ToMatrix4(camera.view), static_cast<std::int32_t>(BlendMode::Alpha));
    for (const std::unique_ptr<WorldTextVisual>& visual : worldTextVisuals->Visuals()) {
        // A text still waiting out its start delay is left out completely, icon included.
        if (visual == nullptr || visual->text == nullptr || visual->text->startDelay > 0.0f)
            continue;
        const WorldText& text = *visual->text;
        const float fade = FadeValue(text);
        const float s = visual->drawnScale;
        const fpVector2& at = visual->drawnPosition;
        if (visual->icon.physical != nullptr) {
            const fpRect bounds = visual->layout != nullptr ? visual->layout->bounds : fpRect();
            const float iw = visual->icon.rect.width;
            const float ih = visual->icon.rect.height;
            // The middle of the text's height, used for both icon placements. Without a layout the
            // bounds are empty and the icon falls on the drawn position itself.
            const float cy = at.y + bounds.y + bounds.height * 0.5f;
            fpVector2 position(at.x + bounds.x + bounds.width * 0.5f, cy);
            fpVector2 pivot(iw * 0.5f, ih * 0.5f);
            // A centred icon lies on the middle of the text. Otherwise its right edge meets the
            // left edge of the scaled text: with a width of 200 and a scale of 0.5 it moves 50 to
            // the left of the middle.
            if (!text.GetDefinition().IconCenter) {
                position.x -= bounds.width * s * 0.5f;
                pivot = fpVector2(iw, ih * 0.5f);
            }
            batch.AddScaled(visual->icon, fpVector2(s, s), position,
                            Color4(1.0f, 1.0f, 1.0f, fade).ToPremultipliedRGBA8(), pivot);
        }
        if (visual->layout != nullptr) {
            Color4 color = text.color;
            // Only alpha is faded here; the premultiplied conversion below carries the fade into
            // red, green and blue.
            color.a *= fade;
            // The text is scaled and turned around its own origin and then moved to its place, so
            // the angle does not swing it around the screen's corner.
            const Matrix4 transform = Matrix4::Translation(at.x, at.y, 0.0f) * Matrix4::RotationZ(visual->angle) *
                                      Matrix4::Scaling(s, s, 1.0f);
            TextLayout::Draw(*visual->layout, batch, color.ToPremultipliedRGBA8(), transform);
        }
    }
    batch.Flush();
}

// Draws the bands, then the captions laid out to fit them. The layouts are kept between frames and
// built only when there is none yet.
void Visualizer::DrawLetterbox(RenderContext& context)
{
    if (world == nullptr)
        return;
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (view == nullptr)
        return;
    // The bands first, the captions over them.
    letterbox.Draw(context);
    TipState& tip = world->tipState;
    const fpRect& area = view->visibleArea;
    // A ratio of zero or less would break the division below, so 1 takes its place.
    const float thick = letterbox.thickRatio > 0.0f ? letterbox.thickRatio : 1.0f;
    const float safeArea = SafeAreaScale();
    // The height of one band. A virtual screen of 1920 by 1080 with a ratio of 2.4 leaves a
    // picture 800 high, so each band gets (1080 - 800) / 2 = 140, plus the safe-area share of the
    // visible height.
    const float band =
        RoundHalfAway((view->virtualHeight - view->virtualWidth / thick) * 0.5f + area.height * safeArea);

    // Each caption is centred in its band, clear of the window's edges.
    constexpr std::int32_t kCaptionAlignment = 0;
    // An empty title drops its layout; a present one is laid out once. The text is not compared,
    // so replacing one title directly with another takes a reset of captionTitle before the new
    // words appear.
    if (tip.title.empty())
        captionTitle.reset();
    else if (captionTitle == nullptr && headerFont != nullptr)
        captionTitle.reset(TextLayout::CreateWrapped(textureHandler, headerFont, tip.title,
                                                     fpRect(area.x, area.y, area.width, band), kCaptionAlignment, 0,
                                                     nullptr, nullptr));
    if (tip.text.empty()) {
        captionSubtitle.reset();
    } else if (captionSubtitle == nullptr && smallFont2 != nullptr) {
        // Built once like the title, but in the lower band, whose top is the bottom of the visible
        // area less the band's height.
        captionSubtitle.reset(TextLayout::CreateWrapped(textureHandler, smallFont2, tip.text,
                                                        fpRect(area.x, area.y + area.height - band, area.width, band),
                                                        kCaptionAlignment, 0, nullptr, nullptr));
        // Reports the length of the new text back to the tip state, once for each layout built.
        if (captionSubtitle != nullptr)
            tip.glyphCount = static_cast<std::int32_t>(captionSubtitle->elements.size());
    }
    // Comes after the layouts are built, so the glyph count is stored even when there is no batch
    // to draw with.
    if ((captionTitle == nullptr && captionSubtitle == nullptr) || context.quadBatch == nullptr)
        return;
    // Fades evenly over the display time: 3 of 4 seconds leaves 0.25. A tip without a duration
    // stays fully opaque.
    const float alpha = tip.displayDuration > 0.0f ? 1.0f - tip.elapsed / tip.displayDuration : 1.0f;
    const PackedColor color = Color4(1.0f, 1.0f, 1.0f, std::clamp(alpha, 0.0f, 1.0f)).ToPremultipliedRGBA8();
    QuadBatch& batch = *context.quadBatch;
    batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));
    if (captionTitle != nullptr)
        TextLayout::Draw(*captionTitle, batch, color, Matrix4::Identity());
    if (captionSubtitle != nullptr) {
        const auto glyphs = static_cast<std::int32_t>(captionSubtitle->elements.size());
        // Uncovers the subtitle glyph by glyph as shownCount grows. The clamp keeps a count past
        // the end from reaching beyond the text, while the title is shown whole from the start.
        captionSubtitle->visibleCount = std::clamp(tip.shownCount, 0, glyphs);
        TextLayout::Draw(*captionSubtitle, batch, color, Matrix4::Identity());
    }
    batch.Flush();
}

// Debug pictures drawn over the finished frame, each behind its own switch.
void Visualizer::DrawLightMapView(RenderContext& context)
{
    if (context.quadBatch == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    const fpRect area = VisibleArea(context);
    // Stretches a whole render target over the visible area in a batch of its own; a target that
    // is missing or has no texture yet is passed over.
    const auto fullScreen = [&](const RenderTarget* target) {
        if (target == nullptr || target->texture == nullptr)
            return;
        const iVector2 size = target->GetSize();
        batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Opaque));
        batch.AddTexturedRect(area, target->texture,
                              fpRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)),
                              PackedColor::White(), 0.0f);
        batch.Flush();
    };
    // The light map is shown only while lights are on, and the depth picture below only while
    // ambient occlusion is active.
    if (!switches.disableLights && switches.onlyLights)
        fullScreen(lightTarget);
    if (IsAOActive() && switches.showDepthTexture)
        fullScreen(depthTarget.get());
    if (switches.showLightLut && lightSettingLut.physical != nullptr) {
        const fpVector2 centre(area.x + area.width * 0.5f, area.y + area.height * 0.5f);
        const fpVector2 pivot(0.0f, lightSettingLut.rect.height * 0.5f);
        // The table is drawn twice from the centre outward, its colours to the right and, through
        // the negative x scale, a mirrored copy to the left. The copy is tinted black and blended
        // by its alpha, so it shows the alpha channel as darkness. The two blend modes need
        // separate batches.
        batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Opaque));
        batch.AddScaled(lightSettingLut, fpVector2(2.0f, 8.0f), centre, PackedColor::White(), pivot);
        batch.Flush();
        batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::NonPremultiplied));
        batch.AddScaled(lightSettingLut, fpVector2(-2.0f, 8.0f), centre, PackedColor(0, 0, 0, 255), pivot);
        batch.Flush();
    }
}

} // namespace qrn
