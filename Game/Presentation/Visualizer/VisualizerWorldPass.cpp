// The world pass: the sorted draw list through the light overlay, the depth pre-pass of ambient
// occlusion, the tile layers' spans and the hull quads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Presentation/Visualizer/LightBatchItems.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"

namespace qrn {

namespace {

// Size of one tile cell in world units, used to turn the view's edges into columns and rows.
constexpr float kCellWidth = 120.0f;
constexpr float kCellHeight = 60.0f;
// How much further a layer reaches sideways per unit of depth, through the perspective.

struct BatchState
{
    // The defaults describe a plain alpha item in the light batch. DrawLightOverlay starts from
    // them, and RequiredState changes just what an item needs.
    std::int32_t blend = static_cast<std::int32_t>(BlendMode::Alpha);
    bool overlay = false;
    bool ao = false;

    // Must cover every field: one left out would let items with different needs share a batch.
    bool operator==(const BatchState& o) const { return blend == o.blend && overlay == o.overlay && ao == o.ao; }
};

// Strict comparisons, so rects that merely touch do not overlap: one ending at x 10 misses one
// starting there.
bool Overlaps(const fpRect& a, const fpRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

fpRect Moved(const fpRect& r, const fpVector2& by)
{
    return fpRect(r.x + by.x, r.y + by.y, r.width, r.height);
}

// Unpacks a float that a draw item carries as raw bits in an integer field. A numeric cast would
// convert the value instead, whereas copying the bits turns 0x3F800000 into 1.0.
float FloatOf(std::uintptr_t bits)
{
    float value = 0.0f;
    const auto word = static_cast<std::uint32_t>(bits);
    static_assert(sizeof(value) == sizeof(word));
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Works out which batch setup an item needs, so DrawLightOverlay can flush just when it changes.
// Ambient occlusion is limited to items with a depth above zero.
BatchState RequiredState(const DrawItem& item, bool aoActive)
{
    BatchState state;
    const bool deep = item.depth > 0.0f;
    switch (item.kind) {
    case DrawItemKind::EffectPart:
        state.blend = static_cast<std::int32_t>(BlendMode::Premultiplied);
        // The low byte of the flags selects the overlay and the next byte allows ambient
        // occlusion: 0x0100 asks for occlusion alone, 0x0101 for both.
        state.overlay = (item.flags & 0xFFu) != 0;
        state.ao = aoActive && ((item.flags >> 8) & 0xFFu) != 0 && deep;
        break;
    case DrawItemKind::Trail: {
        const auto* trail = static_cast<const VisualTrail*>(item.reference);
        // A trail without a definition falls back to alpha blending.
        state.blend = trail != nullptr && trail->definition != nullptr
                          ? static_cast<std::int32_t>(trail->definition->BlendMode)
                          : static_cast<std::int32_t>(BlendMode::Alpha);
        state.ao = aoActive && deep;
        break;
    }
    case DrawItemKind::Beam:
        state.blend = static_cast<std::int32_t>(BlendMode::Additive);
        state.ao = aoActive && deep;
        break;
    default:
        state.ao = aoActive && deep;
        break;
    }
    return state;
}

// A null map counts as lying at the origin.
fpVector2 MapPosition(const TileMap* map)
{
    return map != nullptr ? map->GetPosition() : fpVector2();
}

} // namespace

// Gives the layer's cells in view, widened by its parallax margin, with a spare cell on each side.
// With the origin at 0 and widened edges at 600 and 1200, columns run from 5 - 1 = 4 up to but not
// including 12, so the width is 8.
iRect Visualizer::GetVisibleCells(const TileLayerVisual& layer) const
{
    const TileMapLayer& data = layer.Layer();
    const fpRect& view = camera.visibleRect;
    const fpVector2 margin = LayerParallaxMargin(data.Depth, view);
    const float g = margin.x;
    const float gy = margin.y;
    const float left = view.x - g;
    const float right = view.x + view.width + g;
    const float top = view.y - gy;
    const float bottom = view.y + view.height + gy;
    const fpVector2 origin = MapPosition(layer.tileMap) + data.WorldOffset;

    // Clamps while still a float, because converting one outside the integer range is undefined.
    // The negated test also sends NaN to 0.
    const auto clampTo = [](float value, std::int32_t limit) {
        if (!(value > 0.0f))
            return 0;
        return value >= static_cast<float>(limit) ? limit : static_cast<std::int32_t>(value);
    };
    const std::int32_t firstColumn = clampTo(std::floor((left - origin.x) / kCellWidth) - 1.0f, data.Width);
    const std::int32_t firstRow = clampTo(std::floor((top - origin.y) / kCellHeight) - 1.0f, data.Height);
    const std::int32_t endColumn = clampTo(std::floor((right - origin.x) / kCellWidth + 1.0f) + 1.0f, data.Width);
    const std::int32_t endRow = clampTo(std::floor((bottom - origin.y) / kCellHeight + 1.0f) + 1.0f, data.Height);
    iRect cells;
    cells.x = std::min(firstColumn, endColumn);
    cells.y = std::min(firstRow, endRow);
    // A view wholly beside the layer clamps both ends to the same limit, which gives a width of 0.
    cells.width = std::abs(endColumn - firstColumn);
    cells.height = std::abs(endRow - firstRow);
    return cells;
}

// Replaces the batch settings without flushing, so the caller must flush queued quads first or
// they would be drawn with the new state.
void Visualizer::SetItemBatchState(RenderContext& context, std::int32_t blend, bool overlay, bool ao)
{
    // Overlay items go through the quad batch with its own effect, so the light batch is left as
    // it was.
    if (overlay) {
        if (context.quadBatch != nullptr)
            context.quadBatch->Begin(Matrix4::Identity(), blend, overlayEffect.get());
        return;
    }
    if (lightBatch == nullptr)
        return;
    LightOverlayEffectBase* chosen = lightBatch->defaultEffect.get();
    // Falls back to the default effect when no occlusion effect is loaded.
    if (ao && aoEffect != nullptr)
        chosen = aoEffect.get();
    lightBatch->effect = chosen;
    lightBatch->transform = Matrix4::Identity();
    lightBatch->transformIsIdentity = true;
    lightBatch->blendMode = blend;
    // Clears the second colour, which an effect part may have set, so it does not carry over into
    // the next state.
    lightBatch->color2Alpha = 0;
    lightBatch->color2Red = 0;
}

// Draws the whole list once for depth alone. It leaves depth off and the default effect in place,
// so the caller must choose its own depth mode afterwards.
void Visualizer::WriteDepthPrepass()
{
    if (lightBatch == nullptr)
        return;
    LightOverlayBatch& batch = *lightBatch;
    batch.effect = writeDepthEffect != nullptr ? static_cast<LightOverlayEffectBase*>(writeDepthEffect.get())
                                               : batch.defaultEffect.get();
    SetTileMapOffsets();
    batch.depthMode = static_cast<std::int32_t>(LightOverlayDepthMode::WriteOpaque);
    batch.transform = Matrix4::Identity();
    batch.transformIsIdentity = true;
    batch.blendMode = static_cast<std::int32_t>(BlendMode::Opaque);
    batch.color2Alpha = 0;
    batch.color2Red = 0;
    // Front to back, so the nearest opaque texel wins the depth test.
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
        // Tile layers go in without their fringes here, unlike in the colour pass.
        if (it->kind == DrawItemKind::TileLayer)
            DrawTileLayer(*static_cast<const TileLayerVisual*>(it->reference), false, false);
        else
            AddPlainItem(batch, *it, true);
    }
    // Must come before the mode is reset, since quads still queued would otherwise be drawn
    // without writing depth.
    batch.Flush();
    batch.depthMode = static_cast<std::int32_t>(LightOverlayDepthMode::Off);
    batch.effect = batch.defaultEffect.get();
}

// Walks the draw list in order, flushing whenever the required state changes. With ambient
// occlusion active the depth pre-pass must run first, because the colour pass then just tests
// against what it wrote.
void Visualizer::DrawLightOverlay(RenderContext& context)
{
    if (lightBatch == nullptr)
        return;
    LightOverlayBatch& batch = *lightBatch;
    const bool aoActive = IsAOActive();
    if (aoActive) {
        WriteDepthPrepass();
        batch.depthMode = static_cast<std::int32_t>(LightOverlayDepthMode::TestOnly);
    }
    BatchState current;
    SetItemBatchState(context, current.blend, current.overlay, current.ao);

    // Flushes whichever batch the current state feeds, so it must be called before current is
    // overwritten.
    const auto flushInUse = [&]() {
        if (current.overlay) {
            if (context.quadBatch != nullptr)
                context.quadBatch->Flush();
        } else {
            batch.Flush();
        }
    };

    for (const DrawItem& item : drawList) {
        const BatchState required = RequiredState(item, aoActive);
        if (!(required == current)) {
            flushInUse();
            SetItemBatchState(context, required.blend, required.overlay, required.ao);
            current = required;
        }
        switch (item.kind) {
        case DrawItemKind::TileLayer:
            DrawTileLayer(*static_cast<const TileLayerVisual*>(item.reference), false, true);
            break;
        case DrawItemKind::QuadRange:
        case DrawItemKind::Decal:
        case DrawItemKind::MatrixSprite:
        case DrawItemKind::Character:
            AddPlainItem(batch, item, false);
            break;
        case DrawItemKind::EffectPart: {
            auto* part = const_cast<ParticleEffect*>(static_cast<const ParticleEffect*>(item.reference));
            // Set for each part, since neighbouring parts can share a batch state and still differ
            // in this value.
            batch.color2Alpha = static_cast<std::uint8_t>(item.environment);
            const float sx = FloatOf(item.extraA);
            const float sy = FloatOf(item.extraB);
            const fpVector2& p = part->GetPosition();
            Matrix4 m = Matrix4::Scaling(sx, sy, 1.0f);
            // Makes the scaling pivot on the part's position instead of the origin. With sx 2 and
            // p.x 100 the shift is -100, so x 100 stays put and x 110 goes to 120.
            m.m[12] = p.x - sx * p.x;
            m.m[13] = p.y - sy * p.y;
            m.m[14] = item.depth;
            // An overlay part is skipped when there is no quad batch. It must not go to the light
            // batch, which is not set up for it.
            if (current.overlay && context.quadBatch != nullptr)
                part->Draw(*context.quadBatch, m);
            else if (!current.overlay)
                part->Draw(batch, m);
            DrawEffectLabel(*part, false);
            break;
        }
        case DrawItemKind::Hull:
            if (!switches.hideHull)
                DrawHullItem(*static_cast<const TileMapVisual*>(item.reference));
            break;
        case DrawItemKind::FogOfWar:
            // Queued items must reach the target before the fog, or they would be drawn on top of
            // it.
            flushInUse();
            if (context.quadBatch != nullptr && lightTarget != nullptr && lightTarget->texture != nullptr) {
                QuadBatch& quads = *context.quadBatch;
                quads.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));
                const iVector2 size = lightTarget->GetSize();
                quads.AddTexturedRect(camera.visibleRect, lightTarget->texture,
                                      fpRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)),
                                      PackedColor(0xFF000000u), 0.0f);
                quads.Flush();
            }
            // The fog used the quad batch with settings of its own, so the state that current
            // describes has to be set up again for the items that follow.
            SetItemBatchState(context, current.blend, current.overlay, current.ao);
            break;
        case DrawItemKind::Trail:
            static_cast<const VisualTrail*>(item.reference)->DrawRibbon(*lightBatch);
            break;
        case DrawItemKind::Beam:
            DrawBeam(*static_cast<const BeamVisual*>(item.reference));
            break;
        }
    }
    // Sends out whatever the last state still holds, before the depth mode is switched off.
    flushInUse();
    batch.depthMode = static_cast<std::int32_t>(LightOverlayDepthMode::Off);
}

// Serves both passes: the depth pre-pass calls it without fringes and the colour pass with them.
void Visualizer::DrawTileLayer(const TileLayerVisual& layer, bool skipMarked, bool withFringes)
{
    if (lightBatch == nullptr)
        return;
    if (layer.spanTree != nullptr && !switches.hideTiles) {
        const fpVector2 mapPosition = MapPosition(layer.tileMap);
        // Spans are stored in the tile map's frame, so the draw rect is moved there instead of
        // moving each span.
        const fpRect r = Moved(GetDrawRect(), fpVector2(-mapPosition.x, -mapPosition.y));
        spanScratch_.clear();
        layer.spanTree->Query(r, spanScratch_);
        // The tree returns hits in its own order, so they are sorted before drawing. The stable
        // sort leaves spans that compare equal in the order they came.
        std::stable_sort(spanScratch_.begin(), spanScratch_.end(), TextureSpan::DrawOrder);
        for (const TextureSpan* span : spanScratch_) {
            // Checks each span's own bounds again, so hits that do not overlap the rect are left
            // out.
            if (!Overlaps(span->bounds, r) || (skipMarked && span->sortFlag != 0))
                continue;
            AddLightQuads(*lightBatch, span->quads.data(), span->quads.size(), span->texture.physical.get());
        }
    }
    if (withFringes && layer.fringes != nullptr && !switches.hideFringes)
        DrawFringes(layer);
}

void Visualizer::DrawHullItem(const TileMapVisual& visual)
{
    if (lightBatch == nullptr)
        return;
    LightOverlayBatch& batch = *lightBatch;
    const fpVector2 mapPosition = MapPosition(visual.tileMap);
    const fpRect view = Moved(camera.visibleRect, fpVector2(-mapPosition.x, -mapPosition.y));
    const auto slot = static_cast<std::uint8_t>(visual.slot);
    const std::vector<HullQuad>& quads = visual.hull.quads;
    // Walks the quads backwards, so the last stored is submitted first.
    for (auto it = quads.rbegin(); it != quads.rend(); ++it) {
        const HullQuad& hull = *it;
        PhysicalTexture* texture = hull.texture.physical.get();
        if (texture == nullptr || !Overlaps(hull.bounds, view))
            continue;
        // Room has to be made before NextQuad hands out a slot.
        if (batch.IsFull())
            batch.Flush();
        Quad<LightOverlayVertex>& quad = batch.NextQuad(texture);
        const float uLeft = hull.uv[0] * texture->uScale;
        const float vTop = hull.uv[1] * texture->vScale;
        const float uRight = hull.uv[2] * texture->uScale;
        const float vBottom = hull.uv[3] * texture->vScale;
        const fpVector2* c = hull.corners;
        // Corners 1 and 3 take the left edge of the texture, and 1 and 0 its top. The positions
        // stay in the map's frame, and each vertex carries the map's slot number.
        const LightOverlayVertex corners[4] = {
            {c[1].x, c[1].y, 0.0f, 0xFFFFFFFFu, uLeft, vTop, {slot, 0, 0, 0}},
            {c[3].x, c[3].y, 0.0f, 0xFFFFFFFFu, uLeft, vBottom, {slot, 0, 0, 0}},
            {c[0].x, c[0].y, 0.0f, 0xFFFFFFFFu, uRight, vTop, {slot, 0, 0, 0}},
            {c[2].x, c[2].y, 0.0f, 0xFFFFFFFFu, uRight, vBottom, {slot, 0, 0, 0}},
        };
        std::copy(std::begin(corners), std::end(corners), quad.v);
        if (switches.showHullOutlines && services.debugDraw != nullptr) {
            const PackedColor red(255, 0, 0, 255);
            // Walks the outline as top left, top right, bottom right, bottom left and back. Debug
            // lines carry no slot, so the map's position is added by hand.
            const int order[5] = {1, 0, 2, 3, 1};
            for (int i = 0; i < 4; ++i)
                services.debugDraw->AddLine(c[order[i]] + mapPosition, c[order[i + 1]] + mapPosition, 0.0f, red);
        }
    }
    batch.color2Alpha = 0;
    batch.color2Red = 0;
    // Submitted after the hull quads so the front decals are drawn over them.
    for (const HullDecal& decal : visual.hull.frontDecals)
        DrawHullPiece(batch, decal, mapPosition);
}

} // namespace qrn
