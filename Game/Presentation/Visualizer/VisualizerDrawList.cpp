// The per-frame draw list: every world item in one sorted list, with the frame's light sources and
// the objects that get bars on the side.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"

namespace qrn {

namespace {

// These keys share one number line with the layer keys computed in BuildDrawList. There a map's
// foreground layer gets -1000, or -1002 on the player's ship, and neighbouring layers lie 20000
// apart, so changing a constant here can move it across a layer.
constexpr std::int32_t kFogOfWarKey = 999997;
// Lies between -1002, the foreground layer of the player's ship, and -1000, the foreground layer
// of the other maps.
constexpr std::int32_t kPlayerHullKey = -1001;
constexpr std::int32_t kOtherHullKey = 999999;
constexpr std::int32_t kVerticalStepKey = -1030;
constexpr std::int32_t kBeamKey = -1003;
constexpr std::int32_t kBehindKey = -1000000;
constexpr std::int32_t kBehindTilesKey = -1003;
constexpr std::int32_t kInFrontKey = 1000000;
constexpr PackedColor kDebugBoxColor(0, 255, 0, 255);

bool Has(const EffectParticle& entry, EffectParticleFlags flag)
{
    return HasAny(entry.Flags, flag);
}

// Strict on all four sides: touching edges do not count.
bool Overlaps(const fpRect& a, const fpRect& b)
{
    // Both rectangles need positive width and height to be normal boxes, but a box of zero size
    // still overlaps when its point lies strictly inside the other one. An effect without extent
    // is therefore kept while it is inside the cull rectangle.
    return a.x < b.x + b.width && a.x + a.width > b.x && a.y < b.y + b.height && a.y + a.height > b.y;
}

std::uintptr_t FloatWord(float value)
{
    // The bits are copied, not the value: 1.0f becomes 0x3f800000, widened with zeros. That lets
    // extraA and extraB carry either a float or a pointer, and whoever reads such a field has to
    // turn the low 32 bits back into a float.
    return std::bit_cast<std::uint32_t>(value);
}

fpVector2 BoundsCentre(const RigidCharacter& character)
{
    const fpRect bounds = character.GetBounds(RigidCharacter::kEverything);
    return {bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
}

// Premultiplied, red in the low byte; each channel clamped to 0..255 and truncated.
std::uint32_t PackPremultiplied(float r, float g, float b, float alpha)
{
    // Truncation means 0.5 gives 127 (127.5 cut off), not 128. Values above 1 end at 255 and
    // negative ones at 0, so callers may pass results that are slightly out of range.
    const auto channel = [](float v) {
        const float scaled = v * 255.0f;
        // NaN counts as 0 rather than reaching the cast.
        if (!(scaled > 0.0f))
            return std::uint8_t{0};
        return static_cast<std::uint8_t>(std::min(scaled, 255.0f));
    };
    return PackedColor(channel(r * alpha), channel(g * alpha), channel(b * alpha), channel(alpha)).value;
}

// a / b of the object's aim-preview mark; 0 unmarked, and for a mark without a positive b.
float AimTint(const World& world, IDType<Entity> object)
{
    // The first mark that names the object decides and later marks for it are not looked at. A
    // mark with a = 1 and b = 4 gives 0.25. The ratio is not limited here; PackPremultiplied
    // clamps the colour made from it.
    for (const AimPreviewMark& mark : world.aimPreviews) {
        if (mark.object == object)
            return mark.b > 0.0f ? mark.a / mark.b : 0.0f;
    }
    return 0.0f;
}

} // namespace

void Visualizer::RenderOffscreen(RenderContext& context)
{
    // The campaign map is shown over the battle: nothing of the world is rendered.
    if (world->gameSession != nullptr && world->gameSession->mapOpen)
        return;
    // Goes before both passes because it refills drawList, lightParts and lightTrails. Until it
    // has run, those lists hold raw pointers collected for the previous frame.
    PrepareDrawList(context);
    RenderLightMap(context);
    if (IsAOActive())
        RenderDepthMap(context);
}

void Visualizer::PrepareDrawList(RenderContext& context)
{
    // Between the last two steps.
    if (worldTextVisuals)
        worldTextVisuals->Interpolate(context.interpolation);
    BuildDrawList();
}

fpRect Visualizer::GetDrawRect() const
{
    const fpRect& r = camera.visibleRect;
    if (!IsAOActive())
        return r;
    // Adds a twentieth of the size on every side while ambient occlusion is on, so items just
    // outside the view enter the list too. A view of 1000 x 600 at (0, 0) becomes 1100 x 660 at
    // (-50, -30).
    return {r.x - 0.05f * r.width, r.y - 0.05f * r.height, r.width * 1.1f, r.height * 1.1f};
}

// Takes a point in world coordinates and returns the environment of the room under it. The result
// is 0 when no map covers the point or the covering map has no cells to ask.
std::int32_t Visualizer::GetEnvironmentAt(const fpVector2& point) const
{
    for (const auto& [id, visual] : tileMapVisuals) {
        const TileMap* map = visual->tileMap;
        if (map == nullptr)
            continue;
        const fpVector2 position = map->GetPosition();
        const float left = position.x + map->boundsOffset.x;
        const float top = position.y + map->boundsOffset.y;
        // The box is half open: a point on the left or top edge is inside, one on the right or
        // bottom edge is not, so two maps that touch never both claim it. The negated form also
        // rejects a NaN coordinate, since every comparison with it is false.
        if (!(point.x >= left && point.x < left + map->boundsSize.x && point.y >= top &&
              point.y < top + map->boundsSize.y))
            continue;
        // The first map that covers the point answers, whatever its cells say.
        if (!map->HasActiveLayer() || !map->GetActiveLayer().HasCells())
            return 0;
        const TileMapLayer& layer = map->GetActiveLayer();
        // Cells count from the map's position, not from the corner of its bounds, so boundsOffset
        // must not enter here. The cast makes the subtraction run in double, which keeps precision
        // for maps far from the origin.
        const std::int32_t column = FloorToCell((static_cast<double>(point.x) - position.x) / kTileWidthUnits);
        const std::int32_t row = FloorToCell((static_cast<double>(point.y) - position.y) / kTileHeightUnits);
        // A room index past the map's rooms is unlit rather than a read past the end.
        return RoomEnvironment(*map, layer.GetCell(column, row));
    }
    return 0;
}

bool Visualizer::IsPartShown(const EffectParticle& entry, const ParticleEffect& part, bool exempt) const
{
    // The cell test concerns only parts ordered in front; all other orderings pass at once. Both
    // callers ask only when the depth is 0, so an item with any other depth skips the test
    // altogether.
    if (entry.Ordering != ParticleOrdering::InFront || exempt)
        return true;
    const fpVector2& position = part.GetPosition();
    const fpVector2& pivot = part.GetOffset();
    // The part's offset is taken off its position first, so the cell tested is the one under that
    // point and not under the position itself. The part is shown when this cell is not free.
    const iVector2 cell{FloorToCell((static_cast<double>(position.x) - pivot.x) / kTileWidthUnits),
                        FloorToCell((static_cast<double>(position.y) - pivot.y) / kTileHeightUnits)};
    return !world->IsTileFree(cell, true);
}

void Visualizer::AddEffectPartItem(ParticleEffect* part, float depth, std::int32_t environment, const fpVector2& scale,
                                   const EffectParticle& entry)
{
    // Without ScaleToParent the parent's scale is ignored and the part keeps 1 on both axes. Parts
    // of a character get 1 either way, because AddDrawItem passes that as the scale.
    const fpVector2 used = Has(entry, EffectParticleFlags::ScaleToParent) ? scale : fpVector2{1.0f, 1.0f};
    DrawItem item;
    item.kind = DrawItemKind::EffectPart;
    item.depth = depth;
    switch (entry.Ordering) {
    case ParticleOrdering::Behind:
        item.key = kBehindKey;
        break;
    case ParticleOrdering::BehindTiles:
        item.key = kBehindTilesKey;
        break;
    default:
        item.key = kInFrontKey;
        break;
    }
    item.environment = environment;
    item.reference = part;
    // The scale travels as raw float bits in these two fields. Other kinds use the same fields
    // differently: a MatrixSprite puts a matrix address in extraA and a packed colour in extraB,
    // so they may be read only after looking at the kind.
    item.extraA = FloatWord(used.x);
    item.extraB = FloatWord(used.y);
    // Bit 0 stands for the smoke overlay and bit 8 for lit parts, so a part with both has 0x101.
    // The two must stay in separate bytes for a reader that takes them apart.
    item.flags = (Has(entry, EffectParticleFlags::UseSmokeOverlay) ? 1u : 0u) |
                 (Has(entry, EffectParticleFlags::IsLit) ? 1u : 0u) << 8;
    AddDrawItem(item);
}

// Every item enters the list through here, which gives it its sequence number and, for a
// character, also adds the particle parts attached to it. The item is taken by value, so it stays
// valid below even when the list reallocates as parts are appended.
void Visualizer::AddDrawItem(DrawItem item)
{
    // Equals the item's index before sorting: with 12 items in the list the next one gets 12.
    // Among items that are otherwise equal, the order of the calls in BuildDrawList therefore
    // decides.
    item.sequence = static_cast<std::int32_t>(drawList.size());
    drawList.push_back(item);
    // This also ends the recursion. AddEffectPartItem comes back here with an EffectPart, which
    // stops at this line, so the nesting is never deeper than one level. With particles hidden, a
    // character's light parts are not collected either.
    if (item.kind != DrawItemKind::Character || switches.hideParticles)
        return;
    // The visualizer's own effects come first and those of the character simulator are the
    // fallback. With neither, the character is still in the list but without its parts.
    const IngameEffects* effects = ingameEffects.get();
    if (effects == nullptr && world->rigidCharacters != nullptr)
        effects = world->rigidCharacters->GetEffects();
    if (effects == nullptr)
        return;
    // The parts are appended after the scratch list is filled: AddEffectPartItem does not touch it.
    partScratch_.clear();
    // Requires that reference was set from a RigidCharacter pointer. A pointer to a derived class
    // stored without conversion would be read here as the wrong type.
    effects->CollectParts(*static_cast<const RigidCharacter*>(item.reference), partScratch_);
    for (const auto& [part, entry] : partScratch_) {
        // Lights go to lightParts only and skip the cell test, so a light is kept where an
        // ordinary part at the same place would be hidden.
        if (Has(*entry, EffectParticleFlags::IsLight)) {
            lightParts.push_back(part);
            continue;
        }
        // The part takes over depth and environment from its character but not the key, which
        // AddEffectPartItem picks from the part's own ordering.
        if (item.depth != 0.0f || IsPartShown(*entry, *part, false))
            AddEffectPartItem(part, item.depth, item.environment, {1.0f, 1.0f}, *entry);
    }
}

// Adds the decorations and props of one layer that touch the draw rectangle, found through the
// layer's two trees. Keys start at baseKey, decorations first and props after them, each at its
// index in the layer, so the order does not depend on how the trees return their hits.
void Visualizer::AddLayerDecorations(const fpRect& drawRect, const TileLayerVisual& layer, std::int32_t baseKey)
{
    const fpVector2 origin = layer.tileMap != nullptr ? layer.tileMap->GetPosition() : fpVector2{};
    b2AABB box;
    // The trees are searched in the map's own frame, so the map's position is subtracted before
    // scaling. The debug boxes further down add it back to return to world coordinates.
    box.lowerBound.Set((drawRect.x - origin.x) / kTileWidthUnits, (drawRect.y - origin.y) / kTileWidthUnits);
    box.upperBound.Set((drawRect.x + drawRect.width - origin.x) / kTileWidthUnits,
                       (drawRect.y + drawRect.height - origin.y) / kTileWidthUnits);
    // Props count after the decorations in the layer's order of items.
    const auto propBase = static_cast<std::int32_t>(layer.decorations.size());

    if (layer.decorationTree != nullptr) {
        // Both queries share decorationScratch_, so the second one may start only after the first
        // loop has ended. AddDrawItem works with partScratch_ instead and leaves the list being
        // walked here alone.
        QueryTree(*layer.decorationTree, box, decorationScratch_);
        for (const std::int32_t index : decorationScratch_) {
            // An index from the tree that no longer fits the vector is skipped instead of read
            // past the end.
            if (index < 0 || static_cast<std::size_t>(index) >= layer.decorations.size())
                continue;
            const Decoration& decal = layer.decorations[static_cast<std::size_t>(index)];
            DrawItem item;
            item.kind = DrawItemKind::Decal;
            item.depth = decal.quad[0].z;
            item.key = baseKey + index;
            // Points into the layer's vector, as the other references point into their owners. The
            // vector must not grow or shrink while the draw list is still in use.
            item.reference = &decal;
            AddDrawItem(item);
            if (switches.showDecalBBs && services.debugDraw != nullptr)
                services.debugDraw->AddRect(
                    {decal.bounds.x + origin.x, decal.bounds.y + origin.y, decal.bounds.width, decal.bounds.height},
                    0.0f, kDebugBoxColor);
        }
    }
    if (layer.propTree == nullptr || switches.hide)
        return;
    QueryTree(*layer.propTree, box, decorationScratch_);
    for (const std::int32_t index : decorationScratch_) {
        if (index < 0 || static_cast<std::size_t>(index) >= layer.props.size())
            continue;
        const Prop& prop = layer.props[static_cast<std::size_t>(index)];
        if (prop.effect == nullptr)
            continue;
        DrawItem item;
        item.kind = DrawItemKind::Character;
        item.depth = prop.effect->depth;
        // With 3 decorations the first prop gets baseKey + 3, right after the last decoration at
        // baseKey + 2.
        item.key = baseKey + propBase + index;
        item.environment = prop.environment;
        // The conversion to the base class has to happen before the pointer loses its type,
        // because AddDrawItem casts it straight back to RigidCharacter.
        item.reference = static_cast<const RigidCharacter*>(prop.effect.get());
        AddDrawItem(item);
        if (switches.showDecalBBs && services.debugDraw != nullptr)
            services.debugDraw->AddRect(
                {prop.bounds.x + origin.x, prop.bounds.y + origin.y, prop.bounds.width, prop.bounds.height}, 0.0f,
                kDebugBoxColor);
    }
}

// Rebuilds all five per-frame lists from the visual records and sorts the draw list at the end.
// The lists own nothing: they hold pointers to visuals, characters, parts and trails, which have
// to stay alive and in place until the next build.
void Visualizer::BuildDrawList()
{
    drawList.clear();
    lightParts.clear();
    lightTrails.clear();
    visibleObjects.clear();
    visibleActors.clear();
    const fpRect drawRect = GetDrawRect();
    RigidCharacterSimulator* characters = world->rigidCharacters.get();

    // Tile maps: layers, their decorations, then the hull.
    for (const auto& [id, visual] : tileMapVisuals) {
        const TileMap* map = visual->tileMap;
        if (map == nullptr)
            continue;
        const std::int32_t player = map->id == world->playerShipId ? 1 : 0;
        const std::int32_t active = map->ForegroundIndex;
        for (std::size_t i = 0; i < visual->layers.size(); ++i) {
            const TileLayerVisual& layer = visual->layers[i];
            const TileMapLayer& source = layer.Layer();
            // Light layers are drawn by the light map only.
            if (source.Light)
                continue;
            // Each layer index is worth 20000, lower indices getting higher keys. With foreground
            // index 2, layer 2 gets -1000, layer 1 gets 19000 and layer 3 gets -21000. The
            // player's ship is 2 lower throughout, and the doubling leaves an odd number free
            // between the two for its hull.
            const std::int32_t key = 2 * ((active - static_cast<std::int32_t>(i)) * 10000 - player) - 1000;
            if (source.HasCells()) {
                DrawItem item;
                item.kind = DrawItemKind::TileLayer;
                item.depth = source.Depth;
                item.key = key;
                item.reference = &layer;
                AddDrawItem(item);
            }
            // The base is moved up by the number of decorations and props, which keeps their keys
            // above the layer's own. For key -1000 with 3 decorations and 2 props, the decorations
            // get -995 to -993 and the props -992 and -991.
            if (layer.decorationTree != nullptr && !switches.disableDecals)
                AddLayerDecorations(drawRect, layer,
                                    key + static_cast<std::int32_t>(layer.decorations.size() + layer.props.size()));
        }
        if (map->Hull != nullptr) {
            DrawItem item;
            item.kind = DrawItemKind::Hull;
            item.key = player == 1 ? kPlayerHullKey : kOtherHullKey;
            item.reference = visual.get();
            AddDrawItem(item);
        }
    }

    // Game objects.
    if (!switches.hide) {
        const Actor* activeActor = world->GetActiveActor();
        for (const auto& [id, visual] : objectVisuals) {
            GameObject* object = visual->object;
            if (object == nullptr || !visual->visible)
                continue;
            // Objects without hit points are left out of the draw list and the bar lists alike,
            // except invulnerable ones, for which the number says nothing about being destroyed.
            if (object->hitPoints <= 0 && !object->invulnerable)
                continue;
            // Recorded before the character is looked up, so an object without a character is
            // still listed for its bars.
            visibleObjects.push_back(visual.get());
            if (object->IsActor())
                visibleActors.push_back(visual.get());
            RigidCharacter* character = characters != nullptr ? characters->FindCharacter(object->id) : nullptr;
            if (character == nullptr)
                continue;
            std::int32_t key = object->GetVisual().RenderPriority;
            if (object->IsActor()) {
                const auto& actor = static_cast<const Actor&>(*object);
                // The vertical step is tested first and wins: the active actor on such a step gets
                // -1030 and not its RenderPriorityWhenCurrent.
                if (actor.IsOnVerticalStep())
                    key = kVerticalStepKey;
                else if (&actor == activeActor)
                    key = actor.GetActorDefinition().RenderPriorityWhenCurrent;
            }
            // The middle of the object's box in world coordinates; the tile map offset is needed
            // because GetEnvironmentAt compares against world positions.
            const fpVector2 centre = object->GetPosition() + object->boundsOffset + object->boundsSize * 0.5f +
                                     world->GetTileMapOffset(*object);
            DrawItem item;
            item.kind = DrawItemKind::Character;
            item.depth = character->depth;
            item.key = key;
            item.environment = GetEnvironmentAt(centre);
            item.reference = character;
            AddDrawItem(item);
        }
    }

    // Effects.
    if (!switches.hideParticles) {
        for (const auto& [id, visual] : effectVisuals) {
            const Effect* effect = visual->effect;
            if (effect == nullptr)
                continue;
            const fpRect box{visual->position.x + visual->bounds.x, visual->position.y + visual->bounds.y,
                             visual->bounds.width, visual->bounds.height};
            // Effects are tested against cullRect, not the draw rectangle used for beams and
            // decorations. An effect outside it adds no light parts either.
            if (!Overlaps(box, cullRect))
                continue;
            const std::vector<EffectParticle>& entries = effect->GetDefinition().ParticleEffects;
            // Slot i belongs to entry i of the definition. Taking the smaller count keeps the
            // pairs intact when the two lists differ in length.
            const std::size_t count = std::min(entries.size(), visual->slots.size());
            for (std::size_t i = 0; i < count; ++i) {
                ParticleEffect* part = visual->slots[i].get();
                if (part == nullptr)
                    continue;
                const EffectParticle& entry = entries[i];
                if (Has(entry, EffectParticleFlags::IsLight)) {
                    lightParts.push_back(part);
                    continue;
                }
                // The search through the maps is spared for unlit parts, which carry 0.
                const std::int32_t environment =
                    Has(entry, EffectParticleFlags::IsLit) ? GetEnvironmentAt(part->GetPosition()) : 0;
                if (effect->depth != 0.0f || IsPartShown(entry, *part, effect->lootDetection))
                    AddEffectPartItem(part, effect->depth, environment, effect->scale, entry);
            }
            if (switches.showEffectBBs && services.debugDraw != nullptr)
                services.debugDraw->AddRect(box, 0.0f, kDebugBoxColor);
        }
    }

    // Physical objects: quad runs, the character, the sprite.
    for (const auto& [id, visual] : physicalVisuals) {
        if (!visual->visible || visual->object == nullptr)
            continue;
        const PhysicalObject& object = *visual->object;
        // An object can add several items under the same renderPriority. Pieces come first, then
        // the character, then the sprite, so their sequence numbers rise in that order.
        for (const PhysicalObjectVisual::SegmentPiece& piece : visual->pieces) {
            if (!piece.hasQuad || piece.texture.physical == nullptr)
                continue;
            DrawItem item;
            item.kind = DrawItemKind::QuadRange;
            item.key = object.renderPriority;
            item.reference = &piece;
            AddDrawItem(item);
        }
        // The hide switch removes only the character; rope pieces and the sprite stay in the list.
        if (!switches.hide && characters != nullptr) {
            if (RigidCharacter* character = characters->FindCharacter(object.id)) {
                DrawItem item;
                item.kind = DrawItemKind::Character;
                item.depth = character->depth;
                item.key = object.renderPriority;
                item.environment = GetEnvironmentAt(BoundsCentre(*character));
                item.reference = character;
                AddDrawItem(item);
            }
        }
        if (visual->spriteTexture.physical != nullptr) {
            // White, towards red while an aim would reach the object; the sprite fades in as it appears.
            const float tint = AimTint(*world, object.id);
            const float fade = visual->appearance.GetValue();
            DrawItem item;
            item.kind = DrawItemKind::MatrixSprite;
            item.key = object.renderPriority;
            item.environment = GetEnvironmentAt(object.GetPosition());
            item.reference = &visual->spriteTexture;
            // Stores the address of the matrix, not a copy, so the sprite follows later changes to
            // it and the visual has to outlive the list.
            item.extraA = reinterpret_cast<std::uintptr_t>(&visual->worldMatrix);
            // With tint 0.25 and fade 0.5 red is 127, green and blue are 95 (0.75 * 0.5 * 255 =
            // 95.6) and alpha is 127. The fade goes into all four channels because the colour is
            // premultiplied.
            item.extraB = PackPremultiplied(1.0f, 1.0f - tint, 1.0f - tint, fade);
            AddDrawItem(item);
        }
    }

    // Projectiles.
    if (!switches.hide) {
        for (const auto& [id, visual] : projectileVisuals) {
            const Projectile* projectile = visual->projectile;
            // Previews are never drawn as characters. The definition is checked last but before
            // GetDefinition is called for the key below.
            if (projectile == nullptr || projectile->mode == ProjectileMode::Preview || visual->effect == nullptr ||
                !projectile->HasDefinition())
                continue;
            const RigidCharacter& character = *visual->effect;
            DrawItem item;
            item.kind = DrawItemKind::Character;
            item.depth = character.depth;
            item.key = projectile->GetDefinition().Visuals.RenderPriority;
            item.environment = GetEnvironmentAt(character.position);
            item.reference = &character;
            AddDrawItem(item);
        }
    }

    // Trails: lights aside; a trail needs two points to make a ribbon.
    for (const std::shared_ptr<VisualTrail>& trail : trails) {
        if (trail == nullptr || trail->definition == nullptr || trail->points.size() < 2)
            continue;
        // Light trails are set aside only after the check above, so they need two points as well.
        // Trails of either sort are not tested against the draw rectangle.
        if (trail->definition->IsLight) {
            lightTrails.push_back(trail.get());
            continue;
        }
        DrawItem item;
        item.kind = DrawItemKind::Trail;
        item.key = trail->definition->RenderPriority;
        item.reference = trail.get();
        AddDrawItem(item);
    }

    // Beams inside the draw rectangle.
    const float half = beamTexture.rect.height * 0.5f;
    for (const BeamVisual& beam : beams) {
        // The padding by half the picture's height gives a level or upright beam a box with area.
        // From (0, 0) to (100, 0) with a height of 8, the box is 108 x 8 at (-4, -4).
        const fpRect box{std::min(beam.from.x, beam.to.x) - half, std::min(beam.from.y, beam.to.y) - half,
                         std::fabs(beam.to.x - beam.from.x) + 2.0f * half,
                         std::fabs(beam.to.y - beam.from.y) + 2.0f * half};
        if (!Overlaps(box, drawRect))
            continue;
        DrawItem item;
        item.kind = DrawItemKind::Beam;
        item.key = kBeamKey;
        item.reference = &beam;
        AddDrawItem(item);
    }

    if (!switches.disableFow) {
        // A single item without a reference stands for the fog of all maps. Its key lies just
        // under those of the other maps' hulls and the parts ordered in front.
        DrawItem item;
        item.kind = DrawItemKind::FogOfWar;
        item.key = kFogOfWarKey;
        AddDrawItem(item);
    }

    // The sequence makes the order total, so an unstable sort gives the same list.
    std::sort(drawList.begin(), drawList.end(), DrawItem::Less);
}

} // namespace qrn
