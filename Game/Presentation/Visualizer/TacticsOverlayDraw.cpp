/*
 * Draws what the update step has prepared and changes no game state. Back to front come the move
 * range in the passive glow, the path strips in the active glow, then boxes, goal marker and
 * no-shoot icon in plain alpha. Zone markers and the aim gizmo follow whether or not the path is
 * shown, while free mode draws the goal marker alone. The range and box helpers rely on the batch
 * state that Draw has begun for them.
 */
#include "Game/Presentation/Visualizer/TacticsOverlay.h"

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/OverlayScroll.h"
#include "Game/World/Actor.h"
#include "Game/World/Entity.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr float kRangeHalfWidth = 10.0f;
constexpr float kPathHalfWidth = 20.0f;

// The shape bits of a floor in drawing order and the three cells of each polyline.
struct FloorShape
{
    std::int32_t bit;
    iVector2 cells[3];
};
// The bits are independent, so one tile can draw several polylines: shapes 12 is 4 + 8, the flat
// floor plus the slope climbing to the right. Row 2 is the bottom of the tile.
constexpr FloorShape kFloorShapes[] = {
    {4, {iVector2(0, 2), iVector2(1, 2), iVector2(2, 2)}},
    {8, {iVector2(0, 2), iVector2(1, 1), iVector2(2, 0)}},
    {16, {iVector2(0, 0), iVector2(1, 1), iVector2(2, 2)}},
};

LinePoint WhitePoint(const fpVector2& point)
{
    LinePoint p;
    p.x = point.x;
    p.y = point.y;
    p.color = PackedColor(0xFFFFFFFFu);
    return p;
}

// Additive, through the overlay effect scrolling the given texture; the plain effect before the
// renderer has made the overlay one.
void BeginGlow(QuadBatch& batch, ColorTextureOverlay* effect, const Texture& overlay, double time)
{
    if (effect != nullptr)
        ApplyOverlayScroll(*effect, overlay, time);
    batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Additive), effect);
}

bool IsFreeMode(const World& world)
{
    // A world without a session counts as battle.
    return world.gameSession != nullptr && world.gameSession->GetGameState() == GameState::Roaming;
}

} // namespace

bool TacticsOverlay::ShowsPathAndRange() const
{
    // The world is used without a null test, so callers must have made sure of it, as Draw does.
    if (disablePath || !world->IsPlayerFactionActive() || world->inputFreeze != 0 || !world->pathTree ||
        FindEvacStep(world->sequenceQueue) != nullptr)
        return false;
    const Actor* unit = world->GetActiveActor();
    if (unit == nullptr || !unit->currentAction)
        return false;
    if (world->IsActionSuppressed(mapped_const_string_ref::Intern("walk")))
        return false;
    // Suppressing the run hides the display only when no movement is left; with movementLeft at 3
    // the walk part is still worth showing.
    if (world->IsActionSuppressed(mapped_const_string_ref::Intern("run")) && unit->movementLeft == 0.0f)
        return false;
    return unit->currentAction->GetDefinition().ShowPathUI && unit->actionPhase == 1;
}

void TacticsOverlay::Draw(RenderContext& context)
{
    if (context.quadBatch == nullptr || world == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    // No Begin here: the marker goes into the batch as the caller left it, and the zone markers
    // and gizmo are skipped too.
    if (IsFreeMode(*world)) {
        if (endMarker)
            endMarker->Draw(batch);
        return;
    }

    if (ShowsPathAndRange()) {
        // Quads already queued go out before the blend mode and effect change, so they keep their
        // own state.
        batch.Flush();
        BeginGlow(batch, overlayEffect.get(), overlayPassiveTexture, time);
        DrawRange(context);
        batch.Flush();

        BeginGlow(batch, overlayEffect.get(), overlayActiveTexture, time);
        DrawLineStrip(batch, lineActiveWalk, walkLine, kPathHalfWidth, 0.0f);
        DrawLineStrip(batch, lineActiveRun, runLine, kPathHalfWidth, 0.0f);
        // The edge pieces take their texture from the run state of their own end of the path, not
        // from the strip beside them.
        DrawLineStrip(batch, startRun ? lineActiveRun : lineActiveWalk, startEdgeLine, kPathHalfWidth, 0.0f);
        DrawLineStrip(batch, goalRun ? lineActiveRun : lineActiveWalk, endEdgeLine, kPathHalfWidth, 0.0f);
        batch.Flush();

        // This state also serves the zone markers and the gizmo below; when the path is hidden
        // they use the caller's.
        batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        DrawBoxes(context, walkBoxes, boxActionCorner, boxAction);
        DrawBoxes(context, runBoxes, boxSprintCorner, boxSprint);
        if (endMarker)
            endMarker->Draw(batch);
        if (noShootIcon)
            noShootIcon->Draw(batch);
    }

    // Units may hold empty references where a sprite could not be made, while slots are stored
    // only when made, so only units need the test.
    for (auto& entry : zoneMarkers) {
        for (const SpritePtr& unit : entry.second.units)
            if (unit)
                unit->Draw(batch);
        for (const SpritePtr& slot : entry.second.slots)
            slot->Draw(batch);
    }
    if (aimGizmo)
        aimGizmo->Draw(batch);
}

void TacticsOverlay::DrawRange(RenderContext& context)
{
    QuadBatch& batch = *context.quadBatch;
    // A connector's far tile may have no record: read an empty one rather than add to the map
    // being walked.
    const RangeTile none;
    std::vector<LinePoint>& points = rangeLine;
    for (const auto& [tile, record] : rangeTiles) {
        // Asking RangeTileAt for an unknown tile leaves an empty record behind; it has no floor to
        // draw.
        if (record.anchors.empty())
            continue;
        const Texture& texture = record.run ? linePassiveRun : linePassiveWalk;
        for (const FloorShape& shape : kFloorShapes) {
            if ((record.shapes & shape.bit) == 0)
                continue;
            points.clear();
            for (const iVector2& cell : shape.cells)
                points.push_back(WhitePoint(AnchorPoint(tile, cell)));
            DrawLineStrip(batch, texture, points, kRangeHalfWidth, 0.0f);
        }

        iVector2 here;
        iVector2 there;
        // Type 1 joins the bottom middle cells of both tiles. Types 3 and 4 ask for the anchors,
        // and other types have no connector.
        if (record.linkType == 1) {
            here = iVector2(1, 2);
            there = iVector2(1, 2);
        } else if (record.linkType == 3 || record.linkType == 4) {
            const RangeTile* far = rangeTiles.Find(record.linkEnd);
            const RangeTile& end = far != nullptr ? *far : none;
            // The far tile stands in for the previous step of a path, so the connector ends on the
            // same anchors that BuildPathLines would use between these two tiles.
            here = EntryAnchor(record, record.linkEnd, tile);
            there = ExitAnchor(end, record, record.linkEnd, tile);
        } else {
            continue;
        }
        points.clear();
        points.push_back(WhitePoint(AnchorPoint(tile, here)));
        points.push_back(WhitePoint(AnchorPoint(record.linkEnd, there)));
        DrawLineStrip(batch, texture, points, kRangeHalfWidth, 0.0f);
    }
}

void TacticsOverlay::DrawBoxes(RenderContext& context, const std::unordered_set<std::int32_t>& set,
                               const Texture& corner, const Texture& box)
{
    QuadBatch& batch = *context.quadBatch;
    const PackedColor white(0xFFFFFFFFu);
    for (const std::int32_t id : set) {
        // An id may outlive its object; then nothing is drawn for it.
        const Entity* object = world->registry.GetGameObject(IDType<Entity>(static_cast<std::uint32_t>(id)));
        if (object == nullptr)
            continue;
        const fpRect r = object->GetBounds();
        // The box is stretched over the bounds: a texture 60 wide on an object 120 wide is scaled
        // by 2. An empty texture would divide by zero, so only the corners are drawn then.
        if (box.rect.width != 0.0f && box.rect.height != 0.0f)
            batch.AddScaled(box, fpVector2(r.width / box.rect.width, r.height / box.rect.height),
                            fpVector2(r.x + r.width / 2.0f, r.y + r.height / 2.0f), white,
                            fpVector2(box.rect.width / 2.0f, box.rect.height / 2.0f));
        const fpVector2 pivot(corner.rect.width / 2.0f, corner.rect.height / 2.0f);
        // One image serves all four corners, mirrored by negative scale. With the pivot at its
        // centre, mirroring turns it in place on the corner of the bounds.
        batch.AddScaled(corner, fpVector2(1.0f, 1.0f), fpVector2(r.x, r.y), white, pivot);
        batch.AddScaled(corner, fpVector2(-1.0f, 1.0f), fpVector2(r.x + r.width, r.y), white, pivot);
        batch.AddScaled(corner, fpVector2(1.0f, -1.0f), fpVector2(r.x, r.y + r.height), white, pivot);
        batch.AddScaled(corner, fpVector2(-1.0f, -1.0f), fpVector2(r.x + r.width, r.y + r.height), white, pivot);
    }
}

} // namespace qrn
