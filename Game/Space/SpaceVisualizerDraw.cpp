// The map's frame: the perspective camera over the visible rectangle, the glowing edges, then one
// sorted list of effects, characters, quads and texts drawn with as few blend switches as the
// effects allow.
#include <cmath>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/RectOps.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/OverlayScroll.h"
#include "Game/Space/SpaceVisualizer.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

namespace {

constexpr PackedColor kWhite(0xffffffffu);
constexpr PackedColor kNodeBoundsColour(0xff0000ffu);
constexpr PackedColor kActorBoundsColour(0xff00ffffu);

// A view index with no registered screen view yields a default rectangle, which Draw checks for a
// positive width and height before it projects anything.
fpRect ScreenAreaOf(const RenderContext& context)
{
    const ScreenView* view = FindScreenView(context.viewIndex);
    return view != nullptr ? view->visibleArea : fpRect();
}

// Visual bounds are kept relative to their owner's position, so only the corner moves and the size
// stays: bounds (-5, -5, 10, 10) at (100, 40) become (95, 35, 10, 10).
fpRect Absolute(const fpRect& bounds, const fpVector2& at)
{
    return {bounds.x + at.x, bounds.y + at.y, bounds.width, bounds.height};
}

// Half a turn about x (map y grows downwards on screen) with the eye `distance` in front of the
// rectangle's centre.
Matrix4 MapCamera(const fpRect& visible)
{
    Matrix4 v;
    // With the translation in elements 12 to 14, a map point (x, y) at depth d lands at (x -
    // centre x, centre y - y, -d - width). For a visible rectangle 200 wide, depth 0 is 200 units
    // from the eye and depth 60 is 260.
    v.m[5] = -1.0f;
    v.m[10] = -1.0f;
    v.m[12] = -(visible.x + visible.width * 0.5f);
    v.m[13] = visible.y + visible.height * 0.5f;
    // ProjectToView uses this same eye distance of one visible width; the two must change
    // together, or projected points drift away from what is drawn.
    v.m[14] = -visible.width;
    return v;
}

} // namespace

void SpaceVisualizer::AddDrawItem(VisualDrawItem item)
{
    // The size is read before the push, so the first item after a clear gets 1 and the numbers
    // follow the order of appending.
    item.sequence = static_cast<std::int32_t>(drawItems.size()) + 1;
    drawItems.push_back(item);
    if (item.kind != VisualDrawItem::Kind::Character || effects == nullptr)
        return;
    // The scratch vector is a member and still holds the parts of the previous character.
    partScratch_.clear();
    effects->CollectParts(*static_cast<RigidCharacter*>(item.object), partScratch_);
    for (const auto& [part, entry] : partScratch_) {
        VisualDrawItem partItem;
        partItem.depth = item.depth;
        // The character's own item has order 0, and its parts go to either side of it: -1 for an
        // entry whose ordering is anything but InFront, 1 for InFront or for a part without an
        // entry.
        partItem.order = entry != nullptr && entry->Ordering != ParticleOrdering::InFront ? -1 : 1;
        partItem.kind = VisualDrawItem::Kind::Effect;
        partItem.object = part;
        partItem.sequence = static_cast<std::int32_t>(drawItems.size()) + 1;
        drawItems.push_back(partItem);
    }
}

fpVector2 SpaceVisualizer::ProjectToView(const fpVector2& point, float depth) const
{
    return ProjectToView(world->camera, point, depth);
}

fpVector2 SpaceVisualizer::ProjectToView(const Camera2D& camera, const fpVector2& point, float depth)
{
    const fpRect& visible = camera.visibleRect;
    const fpVector2 centre(visible.x + visible.width * 0.5f, visible.y + visible.height * 0.5f);
    // The eye stands a visible width in front of the plane.
    const float distance = visible.width + depth;
    // At width 200 and depth 60 the factor is 200 / 260, about 0.77, so a point 100 from the
    // centre shows about 77 from it. Depth 0 gives exactly 1. The fallback of 1 covers a point at
    // or behind the eye, and an empty rectangle at depth 0, where the division would fail.
    const float shrink = distance > 0.0f ? visible.width / distance : 1.0f;
    return camera.view.TransformPoint(centre + (point - centre) * shrink);
}

fpVector2 SpaceVisualizer::NodeOnView(const SpaceMapNode& node) const
{
    // A visual of a replaced graph still points at the old record and is not this node's.
    const auto found = nodeVisuals.find(static_cast<std::uint32_t>(node.id));
    // The address is compared as well as the id, so a copy of a node record does not count as
    // current and gets the sprite depth.
    const bool current = !GraphReplaced() && found != nodeVisuals.end() && found->second->node == &node;
    return ProjectToView(node.position, current ? LookDepthOf(*found->second) : kNodeDepth);
}

float SpaceVisualizer::LookDepthOf(const VisualSpaceMapNode& visual)
{
    return visual.character != nullptr ? visual.character->depth : kNodeDepth;
}

bool SpaceVisualizer::IsShown(const VisualSpaceMapNode& visual)
{
    // The quest case demands a character because CollectDrawItems dereferences it for unreachable
    // nodes without another check.
    return visual.node != nullptr &&
           (visual.node->reachable || (visual.node->questPointer && visual.character != nullptr));
}

// Rebuilds the list from nothing each frame. Items hold raw pointers into the visuals, so the list
// must be sorted and drawn before any visual is removed or rebuilt.
void SpaceVisualizer::CollectDrawItems(const fpRect& view)
{
    drawItems.clear();
    const auto addCharacter = [this](HandledRigidCharacter& character) {
        // The sequence 0 is a placeholder that AddDrawItem overwrites. The colour is 0 because
        // DrawItems uses the item colour for quads and texts only.
        AddDrawItem({character.depth, 0, VisualDrawItem::Kind::Character, &character, 0, PackedColor(0u)});
    };
    // Until the next update rebuilds them, visuals of a replaced graph point at freed records.
    const bool nodesValid = !GraphReplaced();
    for (const auto& [id, visual] : nodeVisuals) {
        // Leaves only the node loop, so ships and direction lines are still collected for this
        // frame.
        if (!nodesValid)
            break;
        SpaceMapNode& node = *visual->node;
        if (!InView(node.position, visual->bounds, view) || !IsShown(*visual))
            continue;
        // An unreachable node gets this far only through its quest pointer, and shows its look
        // alone, without effects, sprite, quads or label.
        if (!node.reachable) {
            addCharacter(*visual->character);
            continue;
        }
        const float characterDepth = LookDepthOf(*visual);
        // Attached effects share the depth of the look and so shift with it in the perspective;
        // the others stay at the sprite's depth.
        for (VisualNodeEffect& entry : visual->effects)
            AddDrawItem({entry.attached ? characterDepth : kNodeDepth, 0, VisualDrawItem::Kind::Effect,
                         entry.effect.get(), 0, PackedColor(0u)});
        if (visual->character != nullptr)
            addCharacter(*visual->character);
        if (visual->sprite.texture.physical != nullptr)
            AddDrawItem({visual->sprite.depth, 0, VisualDrawItem::Kind::Quad, &visual->sprite, 0, kWhite});
        for (VisualQuad& quad : visual->quads)
            AddDrawItem({quad.depth, 0, VisualDrawItem::Kind::Quad, &quad, 0, kWhite});
        if (visual->label != nullptr)
            AddDrawItem({characterDepth, 0, VisualDrawItem::Kind::Text, visual->label.get(), 0, kWhite});
    }
    // Ships are not tested against the view here; their visible flag alone decides.
    for (const auto& [id, visual] : actorVisuals)
        if (visual->visible && visual->character != nullptr)
            addCharacter(*visual->character);
    // Lines that are fading out are drawn just like the current ones for as long as they remain in
    // their list.
    for (const auto* lines : {&currentLines, &fadingLines})
        for (const std::shared_ptr<ParticleEffect>& line : *lines)
            AddDrawItem({kNodeDepth, 0, VisualDrawItem::Kind::Effect, line.get(), 0, PackedColor(0u)});
}

void SpaceVisualizer::DrawItems(RenderContext& context)
{
    QuadBatch& batch = *context.quadBatch;
    batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Premultiplied));
    // Must agree with the blend mode of the Begin above, since the loop starts a new batch only
    // when this flag changes.
    bool effectMode = true;
    for (const VisualDrawItem& item : drawItems) {
        const bool isEffect = item.kind == VisualDrawItem::Kind::Effect;
        // Characters, quads and texts share alpha blending, so only a change between effects and
        // the rest costs a flush. The run effect, effect, quad, character, effect switches twice.
        if (isEffect != effectMode) {
            batch.Flush();
            batch.Begin(Matrix4::Identity(), ToNumber(isEffect ? BlendMode::Premultiplied : BlendMode::Alpha));
            effectMode = isEffect;
        }
        const Matrix4 atDepth = Matrix4::Translation(0.0f, 0.0f, item.depth);
        // The kind alone tells which type the object pointer is cast back to, so whoever fills an
        // item must set both to match.
        switch (item.kind) {
        case VisualDrawItem::Kind::Effect:
            // Drawing records the bounds the next update reads.
            static_cast<ParticleEffect*>(item.object)->Draw(batch, atDepth);
            break;
        case VisualDrawItem::Kind::Character:
            static_cast<const RigidCharacter*>(item.object)->Draw(batch, Color4(1.0f, 1.0f, 1.0f, 1.0f));
            break;
        case VisualDrawItem::Kind::Quad: {
            const VisualQuad& quad = *static_cast<const VisualQuad*>(item.object);
            // The anchor is read through its pointer at draw time, so the quad follows whatever
            // moves it; without one the offset is the whole position.
            const fpVector2 anchor = quad.anchor != nullptr ? *quad.anchor : fpVector2();
            // Half the texture's size puts the quad's centre on its position: a 32 by 16 rectangle
            // has its origin at (16, 8).
            const fpVector2 origin(quad.texture.rect.width * 0.5f, quad.texture.rect.height * 0.5f);
            batch.AddRotated(quad.texture, anchor + quad.offset, item.colour, item.colour, 0.0f, origin,
                             fpVector2(quad.scale, quad.scale), 0, item.depth);
            break;
        }
        case VisualDrawItem::Kind::Text:
            TextLayout::Draw(*static_cast<const TextLayout*>(item.object), batch, item.colour, atDepth);
            break;
        }
    }
    batch.Flush();
}

void SpaceVisualizer::Draw(RenderContext& context)
{
    if (context.viewIndex != 0 || context.quadBatch == nullptr)
        return;
    const fpRect view = world->camera.visibleRect;
    const fpRect screenArea = ScreenAreaOf(context);
    // A minimised window or an unset camera has no area: the perspective would divide by it.
    if (view.width > 0.0f && view.height > 0.0f && screenArea.width > 0.0f && screenArea.height > 0.0f) {
        const float w = view.width;
        ViewProjection projection;
        // The angle's half has a tangent of 0.5, so at the eye distance w the view spans w * 0.5
        // to either side, exactly the visible width. With w = 200 the planes at 100 and 400 from
        // the eye keep depths from -100 to 200.
        ViewProjection::SetPerspectiveHorizontal(projection, context, MapCamera(view), 2.0f * std::atan(0.5f), w * 0.5f,
                                                 2.0f * w, 1.0f);
        ViewProjection::Copy(context.quadBatch->viewProjection, projection);
        DrawEdges(context);
        CollectDrawItems(view);
        // DrawItems walks the list as it stands and restarts the batch by neighbouring kinds, so
        // sorting has to come between collecting and drawing.
        SortDrawItems(drawItems);
        DrawItems(context);
        letterbox->Draw(context);
        if (showBounds && context.primitiveBatch != nullptr) {
            // The primitive batch carries its own projection and needs the map's, or the outlines
            // would not line up with the world.
            ViewProjection::Copy(context.primitiveBatch->viewProjection, projection);
            DrawBounds(context, view);
        }
    }
    // Runs even when the map was skipped, so whatever uses the quad batch next finds a flat
    // projection over the screen area instead of the map's perspective.
    ViewProjection::SetOrthographic(screenArea, context.quadBatch->viewProjection, Matrix4::Identity(),
                                    -kScreenDepthUnits, kScreenDepthUnits, true);
}

void SpaceVisualizer::DrawBounds(RenderContext& context, const fpRect& view)
{
    PrimitiveBatch& primitives = *context.primitiveBatch;
    primitives.Begin(ToNumber(BlendMode::Alpha), Matrix4::Identity());
    for (const auto& [id, visual] : nodeVisuals) {
        if (GraphReplaced())
            break;
        const fpRect box = Absolute(visual->bounds, visual->node->position);
        // Tests the overlap directly instead of through InView, so outlines outside the view are
        // left out even with culling off.
        if (RectsOverlap(box, view))
            primitives.AddRectOutline(box, kNodeBoundsColour);
    }
    for (const auto& [id, visual] : actorVisuals)
        if (visual->visible)
            primitives.AddRectOutline(Absolute(visual->bounds, visual->actor->position), kActorBoundsColour);
    primitives.Flush();
}

void SpaceVisualizer::DrawEdges(RenderContext& context)
{
    // Without its effect the strips would draw unshaded; SpaceGame supplies one before drawing.
    if (overlay == nullptr || world->session == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    ApplyOverlayScroll(*overlay, lineOverlay, time);
    batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Additive), overlay.get());
    const SpaceMapState& map = world->session->spaceMap;
    for (const SpaceMapNode& node : map.GetNodes()) {
        if (!node.reachable)
            continue;
        for (const SpaceMapEdge& edge : map.CollectEdges(node.id)) {
            // Take an edge from 3 to 7: at node 3 the other end is 7 and the strip is drawn; at
            // node 7 the other end is 3, the edge's first, and it is skipped. An edge from a node
            // to itself is skipped too.
            const std::int32_t otherId = edge.first == node.id ? edge.second : edge.first;
            // Each edge once, from its First node.
            if (otherId == edge.first)
                continue;
            const SpaceMapNode* other = map.FindNodeById(otherId);
            // Both ends must be reachable. One blocking end still gets its strip; only an edge
            // between two blocking nodes is left out.
            if (other == nullptr || (node.blocking && other->blocking) || !other->reachable)
                continue;
            // The two points are overwritten for each edge. Indexing does not grow the vector, so
            // it must already hold two elements.
            strip_[0] = {node.position.x, node.position.y, PackedColor(kEdgeColour)};
            strip_[1] = {other->position.x, other->position.y, PackedColor(kEdgeColour)};
            // The width is passed as a half, 5 for a strip 10 wide, and the depth is that of the
            // node sprites, so the strip's ends meet them under the perspective.
            DrawLineStrip(batch, edgeStrip, strip_, kEdgeWidth * 0.5f, kNodeDepth);
        }
    }
    batch.Flush();
}

} // namespace qrn
