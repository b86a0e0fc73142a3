/*
 * Chooses targets for an acting unit and judges whether a shot from one tile to another gets
 * through. The random and nearest searches share one path: CollectCandidates fills candidates_,
 * then each search filters by hostility. The rectangle and cover searches ask the physics world
 * instead, so they do not depend on the unit's known targets. The lists candidates_, hostiles_,
 * found_ and adjacent_ are reused between calls and cleared before each filling, so their contents
 * hold only until the next search. A taunt narrows the choice to its source throughout, except in
 * the line of fire, which takes its target as given.
 */
#include "Game/Battle/Targeting.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Below this both coordinates count as the same point: no door trace.
constexpr float kSamePointUnits = 1e-5f;
// A distance equal to the limit still qualifies.
constexpr float kWithinToleranceUnits = 1e-5f;
// The cover probe of a target's tile counts cover objects up to this level.
constexpr std::int32_t kCoverProbeLevel = 2;
// The two sides are separate bits, so one value can hold both, and they are tested with a mask.
constexpr std::int32_t kCoverOnRight = 1;
constexpr std::int32_t kCoverOnLeft = 2;
// Around an adjacent enemy, where its shielding cover may stand.
constexpr float kCoverSearchGrowXUnits = 60.0f;
// Added on both sides: bounds 40 units high are searched over 100.
constexpr float kCoverSearchGrowYUnits = 30.0f;
constexpr auto kUnitMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Actor));
constexpr auto kDoorMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Door));
constexpr auto kCoverMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Cover));

// Gives null for a null entity as well as for one of another type, so lookup results can be passed
// in unchecked.
GameObject* AsGameObject(Entity* entity)
{
    return entity != nullptr && entity->type == EntityType::GameObject ? static_cast<GameObject*>(entity) : nullptr;
}

bool IsPendingDestroy(const Entity& entity)
{
    return entity.destroyState != 0;
}

// Enough for comparing distances without a root; callers that need real units take the root
// themselves.
float SquaredDistance(const fpVector2& a, const fpVector2& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return dx * dx + dy * dy;
}

} // namespace

// Gives the centre of the bounds the entity would have on the given tile, not where it stands now,
// so tiles can be judged before moving there. With tile x 2, pivot 0.5, offset -10 and width 40, x
// is 2.5 tile widths plus 10.
fpVector2 Targeting::GetTileAnchorPoint(const Entity& entity, const iVector2& tile)
{
    return {(static_cast<float>(tile.x) + entity.pivot.x) * kTileWidthUnits + entity.boundsOffset.x +
                entity.boundsSize.x / 2.0f,
            (static_cast<float>(tile.y) + entity.pivot.y) * kTileHeightUnits + entity.boundsOffset.y +
                entity.boundsSize.y / 2.0f};
}

// The height is taken off y: position (100, 200) with a pivot height of 30 gives (100, 170).
fpVector2 Targeting::GetAimPivotPoint(const ActionContext& context)
{
    QRN_ASSERT(context.unit != nullptr, "targeting without a unit");
    return {context.position.x, context.position.y - context.unit->aimTable.pivotHeight};
}

// The tests run in order of precedence: range, tile maps, doors, then cover. A shot that is too
// far is therefore OutOfRange even with a wall in between, and a blocked one is never reported as
// Covered.
LineOfFire Targeting::EvaluateLineOfFire(const GameObject& shooter, const ActionContext& context, float range,
                                         const iVector2& fromTile, const GameObject& target, const iVector2& toTile)
{
    QRN_ASSERT(context.world != nullptr, "line of fire without a world");
    World& world = *context.world;
    const fpVector2 from = GetTileAnchorPoint(shooter, fromTile);
    const fpVector2 to = GetTileAnchorPoint(target, toTile);
    const float distance = std::sqrt(SquaredDistance(from, to));
    if (distance > range)
        return LineOfFire::OutOfRange;
    const fpVector2 direction = fpVector2::Direction(from, to);
    RayCastHit hit;
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap)) {
        if (static_cast<const TileMap*>(entity)->RayCast(direction, from, distance, cell::kStopsProjectiles, hit))
            return LineOfFire::Blocked;
    }
    // Only the side facing the shooter counts; a shot from straight above or below meets neither.
    const std::int32_t dx = toTile.x - fromTile.x;
    const bool coverProbe = target.IsActor() && dx != 0;
    // A shot from tile x 5 to 2 has dx -3 and comes in on the target's right, so only cover on the
    // right counts.
    const std::int32_t facing = dx < 0 ? kCoverOnRight : kCoverOnLeft;
    IDType<Entity> right;
    IDType<Entity> left;
    std::int32_t sides = 0;
    if (std::fabs(to.x - from.x) >= kSamePointUnits || std::fabs(to.y - from.y) >= kSamePointUnits) {
        if (!coverProbe)
            return world.physics.SegmentMeetsObjects(from, to, kDoorMask) ? LineOfFire::Blocked : LineOfFire::Clear;
        QRN_ASSERT(context.simulator != nullptr, "line of fire without the battle");
        // The door trace's pass over the broad phase also finds the cover objects around the target.
        if (context.simulator->GetLocomotionSimulator().SegmentMeetsObjectsOrGetCoverSides(
                from, to, kDoorMask, toTile, right, left, kCoverProbeLevel, facing, sides))
            return LineOfFire::Blocked;
    } else {
        if (!coverProbe)
            return LineOfFire::Clear;
        QRN_ASSERT(context.simulator != nullptr, "line of fire without the battle");
        sides =
            context.simulator->GetLocomotionSimulator().GetCoverSidesAt(toTile, right, left, kCoverProbeLevel, facing);
    }
    // Cover on the far side alone leaves the shot clear: sides 1 against facing 2 masks to 0.
    return (sides & facing) != 0 ? LineOfFire::Covered : LineOfFire::Clear;
}

// The value of the first "taunt" modifier is read as an entity id; further entries are ignored.
// Callers take null as not taunted, so a taunt whose source is not found binds nobody.
Entity* Targeting::GetTauntSource(const ActionContext& context)
{
    QRN_ASSERT(context.unit != nullptr && context.world != nullptr, "taunt test without a unit");
    const auto found = context.unit->modifiers.find("taunt");
    if (found == context.unit->modifiers.end() || found->second.empty())
        return nullptr;
    const auto source = static_cast<std::uint32_t>(found->second.front().value);
    return context.world->registry.Find(IDType<Entity>(source));
}

// A taunted unit may aim at nothing but the taunter, and even the taunter must pass the hostility
// test.
bool Targeting::IsValidTarget(const ActionContext& context, const GameObject& target)
{
    if (!target.IsHostileTarget(*context.unit))
        return false;
    const Entity* taunter = GetTauntSource(context);
    return taunter == nullptr || taunter == &target;
}

// A taunt source comes first, then the context's own list, then the unit's known targets. A
// taunter that is no game object leaves the list empty rather than falling back. Hostility is not
// tested here, so each caller has to do it.
void Targeting::CollectCandidates(const ActionContext& context)
{
    candidates_.clear();
    if (Entity* taunter = GetTauntSource(context)) {
        if (GameObject* object = AsGameObject(taunter))
            candidates_.push_back(object);
        return;
    }
    const EntityRegistry& registry = context.world->registry;
    const auto add = [&](std::int32_t id) {
        if (GameObject* object = AsGameObject(registry.Find(IDType<Entity>(static_cast<std::uint32_t>(id)))))
            candidates_.push_back(object);
    };
    // The test is for null, not for emptiness: an empty list in the context yields no candidates
    // and does not fall back to the known targets.
    if (context.targets != nullptr) {
        for (const std::int32_t id : *context.targets)
            add(id);
    } else {
        for (const std::int32_t id : context.unit->knownTargets)
            add(id);
    }
}

GameObject* Targeting::PickRandomHostile(const ActionContext& context)
{
    CollectCandidates(context);
    hostiles_.clear();
    for (GameObject* candidate : candidates_) {
        if (candidate->IsHostileTarget(*context.unit))
            hostiles_.push_back(candidate);
    }
    // Returning before the draw leaves the global random sequence untouched when there is nobody
    // to pick.
    if (hostiles_.empty())
        return nullptr;
    Random* random = GetGlobalRandom();
    QRN_ASSERT(random != nullptr, "no global random generator");
    const std::uint64_t draw = random->NextUInt();
    // Scales a 32-bit draw to an index below the size. With 3 hostiles, a draw of 2147483648 is
    // half the range, and 1.5 cut down gives index 1. The product needs the 64-bit type of draw to
    // keep its upper half.
    return hostiles_[static_cast<std::size_t>((draw * hostiles_.size()) >> 32)];
}

GameObject* Targeting::FindNearestHostile(const ActionContext& context)
{
    CollectCandidates(context);
    const fpVector2 pivot = GetAimPivotPoint(context);
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GameObject* candidate : candidates_) {
        if (!candidate->IsHostileTarget(*context.unit))
            continue;
        const float d = SquaredDistance(pivot, candidate->GetCenter());
        // The strict comparison keeps the earlier candidate on a tie, so the order of the
        // candidate list decides.
        if (d < best) {
            best = d;
            nearest = candidate;
        }
    }
    return nearest;
}

// Writes out and distance only on success; on false the caller's values stay as they were.
bool Targeting::FindNearestHostileWithin(const ActionContext& context, float maxDistance, GameObject*& out,
                                         float& distance)
{
    CollectCandidates(context);
    const fpVector2 pivot = GetAimPivotPoint(context);
    GameObject* nearest = nullptr;
    // Starting from the limit lets a single comparison reject what is too far and find the
    // nearest.
    float best = maxDistance + kWithinToleranceUnits;
    for (GameObject* candidate : candidates_) {
        if (candidate == context.unit || !candidate->IsHostileTarget(*context.unit))
            continue;
        const float d = std::sqrt(SquaredDistance(pivot, candidate->GetCenter()));
        if (d < best) {
            best = d;
            nearest = candidate;
        }
    }
    if (nearest == nullptr)
        return false;
    out = nearest;
    distance = best;
    return true;
}

bool Targeting::AnyHostileInRect(const fpVector2& halfSize, const ActionContext& context)
{
    const fpVector2 pivot = GetAimPivotPoint(context);
    // The rectangle is centred on the aim pivot: pivot (100, 50) with half size (20, 10) covers x
    // 80 to 120 and y 40 to 60.
    const fpRect rect{pivot.x - halfSize.x, pivot.y - halfSize.y, halfSize.x * 2.0f, halfSize.y * 2.0f};
    found_.clear();
    if (context.world->physics.world != nullptr)
        PhysicsWorld::GetObjectsInRect(kUnitMask, *context.world->physics.world, rect, found_);
    const Entity* taunter = GetTauntSource(context);
    for (Entity* entity : found_) {
        const GameObject* object = AsGameObject(entity);
        // Only a living actor in combat, of a named faction other than the unit's own, counts.
        // Under a taunt it must also be the taunter.
        if (object == nullptr || !object->IsActor() || IsPendingDestroy(*object) || object->hitPoints <= 0 ||
            !object->IsInCombat() || object->faction == "" || object->faction == context.unit->faction ||
            (taunter != nullptr && taunter != object))
            continue;
        const fpRect bounds = object->GetBounds();
        // The bounds are compared again with strict signs, so a unit that merely touches the edge
        // of the rectangle does not count.
        if (bounds.x < rect.x + rect.width && bounds.x + bounds.width > rect.x && bounds.y < rect.y + rect.height &&
            bounds.y + bounds.height > rect.y)
            return true;
    }
    return false;
}

// Works in two passes: the first gathers the objects beside the unit's tile, enemies and cover
// alike, and the second looks around each valid enemy among them for cover. The cover returned is
// thus next to the unit and close to an enemy; null means there is none.
GameObject* Targeting::FindCoverToDestroy(const ActionContext& context)
{
    const Actor& unit = *context.unit;
    const EntityRegistry& registry = context.world->registry;
    adjacent_.clear();
    for (const auto& [id, entity] : registry.View(EntityType::GameObject)) {
        const auto* object = static_cast<const GameObject*>(entity);
        if (IsPendingDestroy(*object) || object->GetDefinition().IsFlying || object->faction == unit.faction)
            continue;
        const iVector2 at = object->GetTilePosition();
        // Only the columns to the left and right count. From tile (4, 4), an object at (5, 3) is
        // adjacent, but one at (4, 5) is not.
        if (std::abs(at.x - context.tile.x) == 1 && std::abs(at.y - context.tile.y) <= 1)
            adjacent_.push_back(object->id);
    }
    for (const Entity::ID id : adjacent_) {
        const GameObject* candidate = registry.GetGameObject(id);
        if (candidate == nullptr || !candidate->IsActor() || candidate == &unit || !IsValidTarget(context, *candidate))
            continue;
        const fpRect bounds = candidate->GetBounds();
        const fpRect around{bounds.x - kCoverSearchGrowXUnits, bounds.y - kCoverSearchGrowYUnits,
                            bounds.width + 2.0f * kCoverSearchGrowXUnits,
                            bounds.height + 2.0f * kCoverSearchGrowYUnits};
        found_.clear();
        if (context.world->physics.world != nullptr)
            PhysicsWorld::GetObjectsInRect(kCoverMask, *context.world->physics.world, around, found_);
        for (Entity* entity : found_) {
            // Being in adjacent_ also means having passed the first pass's filters, so the cover
            // found is not flying, not pending destruction and not of the unit's faction. The
            // first match wins.
            if (std::find(adjacent_.begin(), adjacent_.end(), entity->id) != adjacent_.end())
                return AsGameObject(entity);
        }
    }
    return nullptr;
}

} // namespace qrn
