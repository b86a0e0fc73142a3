// What a projectile's displacement meets first and how the shot responds: pass through, bounce,
// hit, stop; the damage of hits and explosions, impact effects, hats and shot achievements.
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ProjectileIntegrator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/IObjectCharacters.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/PopUpCoverState.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Part masks of the character ray casts: the body and every part with a flag other than 2 and 4;
// hats alone; the body and every flagged part.
constexpr std::int32_t kPartsWithoutHats = -7;
constexpr std::int32_t kHatsOnly = 4;
constexpr std::int32_t kAllParts = -1;
// Segments of a preview shorter than this (squared, world units) may reuse the cached query.
constexpr float kCacheableSegmentSquared = 10000.0f;
// The cached rectangle covers this many times the segment, grown on every side by the margin.
constexpr float kCacheReachFactor = 3.0f;
constexpr float kCacheMarginUnits = 10.0f;
// Tolerance of the start-inside test, world units.
constexpr float kInsideToleranceUnits = 0.0025f;
// Angles below this are treated as an unturned box, radians.
constexpr float kTurnedBoxRadians = 1e-5f;
// Squared, so displacements of up to a thousandth of a unit skip the object query.
constexpr float kMinQueriedSegmentSquared = 1e-6f;
// A bounce this hard along the normal shows its impact effect, world units per second.
constexpr float kBounceEffectSpeed = 200.0f;
// Spin a bounce gives per unit of tangential speed.
constexpr float kBounceSpinFactor = 0.067f;
// A hat stays on while the shot is this close, in time or space, to where it passed it.
constexpr float kHatKnockSeconds = 0.04f;
constexpr float kHatKnockDistanceSquared = 240.0f * 240.0f;
// With falloff on, an object at the rim of an explosion still gets this hit scale.
constexpr float kFalloffFloor = 0.2f;
constexpr std::uint32_t kFlammableCategory = 4096;
// debris and hanging.
constexpr std::uint32_t kExplosionImpulseCategories = 514;
constexpr EasingType kExplosionFalloff = static_cast<EasingType>(1);
// The low ten bits of a cell word are the tile index, 0 to 1023; 0x1405, for example, names tile
// 5.
constexpr std::uint32_t kTileIndexMask = 0x3ff;
// Objects made at the end of a flight wait for the destroy queue.
constexpr std::int32_t kCreateDeferred = 1;
constexpr float kTwoPi = 6.28318530718f;

// The index of the campaign's difficulty in the difficulty table; -1 outside a campaign or for an
// unknown name.
std::ptrdiff_t CurrentDifficultyIndex(const World& world)
{
    const GameSession* session = world.gameSession;
    if (session == nullptr || session->persistent == nullptr)
        return -1;
    return TableOf<DifficultyDefinition>().FindIndex(session->persistent->Summary.DifficultyName);
}

// A vector without length gives a default vector instead of a division by zero, so the velocity of
// a resting shot can be passed in.
fpVector2 UnitOf(const fpVector2& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : fpVector2();
}

// The angle is in radians: a quarter turn takes (1, 0) to (0, 1), and the negated angle undoes the
// turn.
fpVector2 Rotate(const fpVector2& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Moves the atan2 range onto 0 to a full turn: the normal (0, -1) gives about -1.57, returned as
// about 4.71.
float AngleInFullTurn(const fpVector2& normal)
{
    float angle = std::fmod(std::atan2(normal.y, normal.x), kTwoPi);
    if (angle < 0.0f)
        angle += kTwoPi;
    return angle;
}

bool Contains(const std::vector<Entity::ID>& ids, Entity::ID id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The body's angle wins where there is one, unless the entity keeps its own position; the entity's
// own field is used otherwise.
float EntityAngle(const Entity& entity)
{
    return entity.body != nullptr && !entity.keepOwnPosition ? entity.body->GetAngle() : entity.angle;
}

// The box of the entity's bounds grown by its margin.
fpRect MarginBox(const Entity& entity)
{
    const fpVector2 p = entity.GetPosition();
    // The margin counts on both sides: position 100, offset -10, size 20 and margin 2 give a span
    // from 88 to 112. The box is not turned; callers that need the entity's angle apply it
    // themselves.
    return {p.x + entity.boundsOffset.x - entity.boundsMargin.x, p.y + entity.boundsOffset.y - entity.boundsMargin.y,
            entity.boundsSize.x + 2.0f * entity.boundsMargin.x, entity.boundsSize.y + 2.0f * entity.boundsMargin.y};
}

// Shared edges count as contained, so a segment's box fits a cached rectangle equal to it.
bool RectContains(const fpRect& outer, const fpRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The entry of the segment a-b into the box (already in the box's frame).
bool EnterBox(const fpRect& box, const fpVector2& a, const fpVector2& b, float& t, fpVector2& normal)
{
    const float left = box.x;
    const float right = box.x + box.width;
    const float top = box.y;
    const float bottom = box.y + box.height;
    const float lowX = left - kInsideToleranceUnits;
    const float lowY = top - kInsideToleranceUnits;
    // A start inside the box, or within the tolerance of it, is an entry at t 0, wherever the
    // segment leads. There is no crossed side to take a normal from, so the nearest side gives it.
    if (a.x >= lowX && a.x < lowX + box.width + 2.0f * kInsideToleranceUnits && a.y >= lowY &&
        a.y < lowY + box.height + 2.0f * kInsideToleranceUnits) {
        const float toLeft = std::fabs(a.x - left);
        const float toRight = std::fabs(right - a.x);
        const float toTop = std::fabs(a.y - top);
        const float toBottom = std::fabs(bottom - a.y);
        // On equal distances the top and bottom sides win over left and right, then bottom over
        // top or right over left. As y grows from top to bottom here, the bottom side's normal is
        // (0, 1).
        if (std::min(toTop, toBottom) <= std::min(toLeft, toRight))
            normal = toBottom <= toTop ? fpVector2(0.0f, 1.0f) : fpVector2(0.0f, -1.0f);
        else
            normal = toRight <= toLeft ? fpVector2(1.0f, 0.0f) : fpVector2(-1.0f, 0.0f);
        t = 0.0f;
        return true;
    }
    const fpVector2 d = b - a;
    t = 1.0f;
    bool found = false;
    // Finds where the segment crosses the line of a vertical side and accepts it only strictly
    // between top and bottom, so a pass exactly through a corner is no entry. For a start at x 0,
    // an end at x 40 and a side at x 10 the crossing is 0.25. As t starts at 1, a segment that
    // merely ends on a side does not enter either.
    const auto tryVertical = [&](float x, float dx, const fpVector2& sideNormal) {
        const float crossing = (x - a.x) / dx;
        const float y = a.y + d.y * crossing;
        if (crossing >= 0.0f && crossing < t && y > top && y < bottom) {
            t = crossing;
            normal = sideNormal;
            found = true;
        }
    };
    const auto tryHorizontal = [&](float y, float dy, const fpVector2& sideNormal) {
        const float crossing = (y - a.y) / dy;
        const float x = a.x + d.x * crossing;
        if (crossing >= 0.0f && crossing < t && x > left && x < right) {
            t = crossing;
            normal = sideNormal;
            found = true;
        }
    };
    // Only the side facing the start can be an entry, which leaves at most one vertical and one
    // horizontal side to test. The sign tests also keep a zero component out of the divisions.
    if (d.x > 0.0f)
        tryVertical(left, d.x, {-1.0f, 0.0f});
    else if (d.x < 0.0f)
        tryVertical(right, d.x, {1.0f, 0.0f});
    if (d.y > 0.0f)
        tryHorizontal(top, d.y, {0.0f, -1.0f});
    else if (d.y < 0.0f)
        tryHorizontal(bottom, d.y, {0.0f, 1.0f});
    return found && t < 1.0f;
}

} // namespace

// Works in two stages: the physics simulator, or the cache of its last answer, gives the objects
// around the segment, then each object's own box is tested against the exact segment. The
// candidates come out sorted by where the segment enters them, an order FindNearestHit depends on.
void ProjectileSimulator::QueryObjects(const fpVector2& a, const fpVector2& b, std::uint32_t mask, bool preview,
                                       std::vector<HitCandidate>& candidates)
{
    candidates.clear();
    ++queries_;
    const fpVector2 d = b - a;
    const fpRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(d.x), std::fabs(d.y)};
    const bool shortPreview = preview && d.LengthSquared() < kCacheableSegmentSquared;
    // The cached list holds raw entity pointers that the loop below follows, so the cache may be
    // enabled only while the entities found by the last query still exist. Objects that have moved
    // into the rectangle since then are not seen.
    if (cacheEnabled_ && shortPreview && cacheMask_ == mask && RectContains(cacheRect_, box)) {
        ++cacheHits_;
    } else {
        cacheMask_ = mask;
        if (shortPreview) {
            // Reaches past the segment's end so that the next steps of the same preview can fall
            // inside. A segment from (0, 0) to (50, 0) caches x from -10 to 160 and y from -10 to
            // 10.
            const fpVector2 far = a + d * kCacheReachFactor;
            cacheRect_ = {std::min(a.x, far.x) - kCacheMarginUnits, std::min(a.y, far.y) - kCacheMarginUnits,
                          std::fabs(far.x - a.x) + 2.0f * kCacheMarginUnits,
                          std::fabs(far.y - a.y) + 2.0f * kCacheMarginUnits};
        } else {
            // Live or long segments ask for just their own box. It still replaces the cached
            // rectangle, so the rectangle, mask and object list keep describing the same query.
            cacheRect_ = box;
        }
        cacheObjects_.clear();
        simulator_->GetPhysicsSimulator().GetObjectsInRect(mask, cacheRect_, cacheObjects_);
    }

    for (Entity* object : cacheObjects_) {
        const fpRect bounds = MarginBox(*object);
        const float angle = EntityAngle(*object);
        const bool turned = std::fabs(angle) > kTurnedBoxRadians;
        const fpVector2 pivot = object->GetPosition();
        // EnterBox handles only upright boxes, so for a turned object the segment is turned the
        // opposite way around the object's position. The turn leaves t unchanged, which is why the
        // point below comes from the original segment and only the normal has to be turned back.
        const fpVector2 localA = turned ? pivot + Rotate(a - pivot, -angle) : a;
        const fpVector2 localB = turned ? pivot + Rotate(b - pivot, -angle) : b;
        float t = 1.0f;
        fpVector2 normal;
        if (!EnterBox(bounds, localA, localB, t, normal))
            continue;
        HitCandidate candidate;
        candidate.object = object;
        candidate.t = t;
        // The share of the segment left after the entry, the same measure as a hit's remaining:
        // the larger it is, the nearer the contact is to the start.
        candidate.oneMinusT = 1.0f - t;
        candidate.point = a + d * t;
        candidate.normal = turned ? Rotate(normal, angle) : normal;
        candidates.push_back(candidate);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const HitCandidate& x, const HitCandidate& y) { return x.t < y.t; });
}

// Looks for the contact with the largest share of the displacement still left, first among the
// tile maps and then among the objects. With the tiles done first, a wall rules out the objects
// behind it before their shapes are cast against. Returns false, with hit untouched, when nothing
// is met.
bool ProjectileSimulator::FindNearestHit(Projectile& projectile, const fpVector2& start, const fpVector2& d,
                                         std::uint32_t mask, ProjectileHit& hit)
{
    bool found = false;
    const float length = d.Length();
    const ProjectileDefinition& definition = projectile.GetDefinition();
    if (length > 0.0f) {
        const fpVector2 direction = d * (1.0f / length);
        const auto grates = static_cast<std::uint32_t>(definition.CollideWithGrates);
        for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
            const auto* map = static_cast<const TileMap*>(entity);
            RayCastHit rayHit;
            if (!map->RayCast(direction, start, length, grates, rayHit))
                continue;
            // The ray cast reports the length left, turned here into a fraction to compare with
            // the object candidates: 30 units left of 120 give 0.25.
            const float remaining = rayHit.remaining / length;
            if (found && remaining <= hit.remaining)
                continue;
            // Starts from a blank hit so that no field of a farther contact found earlier
            // survives. The object branches below do the same, which keeps a tile's cell and map
            // out of an entity hit.
            hit = ProjectileHit{};
            hit.point = rayHit.point;
            hit.normal = rayHit.normal;
            hit.cell = rayHit.cell;
            hit.tileMap = map->id;
            hit.remaining = remaining;
            found = true;
        }
    }
    // For so short a step the result of the tile maps is final.
    if (d.LengthSquared() <= kMinQueriedSegmentSquared)
        return found;

    // The list is a member reused by each call, so nothing called in the loop below may lead back
    // into this method.
    std::vector<HitCandidate>& candidates = candidates_;
    QueryObjects(start, start + d, mask, projectile.mode == ProjectileMode::Preview, candidates);
    IObjectCharacters* characters = GetCharacters();
    // Takes a character part only if it is nearer than the best contact so far. A part without an
    // attachment is named after the part itself and leaves hasPart false, so ResolveContact cannot
    // take it for a hat.
    const auto takePart = [&](GameObject& object, const CharacterRayHit& part) {
        if (found && part.remaining <= hit.remaining)
            return;
        hit = ProjectileHit{};
        hit.point = part.point;
        hit.normal = part.normal;
        hit.entity = object.id;
        hit.mask = static_cast<std::uint32_t>(object.collisionType);
        hit.remaining = part.remaining;
        hit.hasPart = part.attachment != nullptr;
        hit.partFlags = part.attachment != nullptr ? part.attachment->mask : 0;
        hit.name = part.attachment != nullptr ? part.attachment->name : std::string(part.name.str());
        found = true;
    };
    for (const HitCandidate& candidate : candidates) {
        // Entering the box no sooner than the best contact rules the candidate out without a cast
        // against its shapes.
        if (found && candidate.oneMinusT <= hit.remaining)
            continue;
        GameObject* object = world_->registry.GetGameObject(candidate.object->id);
        // A pop-up cover is only hit while raised; other objects stay at the raised number.
        if (object == nullptr || object->destroyState != 0 ||
            object->objectState != ToNumber(PopUpCoverState::Raised) || object->id == projectile.shooter ||
            object->hitPoints <= 0)
            continue;
        // Without friendly fire a shot passes through its own faction; a shot with no faction gets
        // no such exemption.
        if (!definition.FriendlyFire && !projectile.faction.empty() && object->faction.str() == projectile.faction)
            continue;
        if (object->IsActor() && static_cast<const Actor*>(object)->immuneToTargeting)
            continue;
        // ResolveContact adds a unit to touchedEntities when the shot damages it and flies on, so
        // later steps of the flight do not damage it a second time.
        if (Contains(projectile.ignoredEntities, object->id) || Contains(projectile.touchedEntities, object->id))
            continue;

        CharacterRayHit part;
        if (object->IsActor()) {
            // The body comes first, and the hat is tried only when the body is missed, so one
            // segment cannot yield both. A hat already pending for this unit is not tried again,
            // or successive segments through it would each record a pass. Without a character
            // interface, actors are not hit at all.
            if (characters != nullptr && characters->RayCastShapes(object->id, start, d, part, kPartsWithoutHats)) {
                takePart(*object, part);
            } else if ((mask & kHatCategory) != 0 && characters != nullptr &&
                       std::none_of(projectile.pendingHats.begin(), projectile.pendingHats.end(),
                                    [&](const PendingHat& hat) { return hat.entity == object->id; }) &&
                       characters->RayCastShapes(object->id, start, d, part, kHatsOnly)) {
                takePart(*object, part);
            }
            continue;
        }
        // An object without hit shapes is hit at its box. The search can end here: this entry beat
        // the best contact so far, and the remaining candidates, being sorted, are entered no
        // sooner.
        if (characters == nullptr || !characters->HasHitShapes(object->id)) {
            hit = ProjectileHit{};
            hit.point = candidate.point;
            hit.normal = candidate.normal;
            hit.entity = object->id;
            hit.mask = static_cast<std::uint32_t>(object->collisionType);
            hit.remaining = candidate.oneMinusT;
            return true;
        }
        // Where shapes exist they decide: a shot that enters the box but misses each shape flies
        // on.
        if (characters->RayCastShapes(object->id, start, d, part, kAllParts))
            takePart(*object, part);
    }
    return found;
}

// Copies the flight velocity as it is at the call, so the event must be made before a bounce
// changes it; events thus carry the incoming velocity.
ProjectileHitEvent ProjectileSimulator::MakeHitEvent(const ProjectileHit& hit, const Projectile& projectile,
                                                     ProjectileEventKind kind) const
{
    ProjectileHitEvent event;
    event.kind = kind;
    event.velocity = projectile.flightVelocity;
    event.normal = hit.normal;
    event.entity = hit.entity;
    event.name = hit.name;
    event.cell = hit.cell;
    event.tileMap = hit.tileMap;
    return event;
}

// Settles one contact in a fixed order: a hat is passed through, then damage is dealt, then a stop
// ends the flight, and only a shot that did not stop can bounce. With none of these the shot
// simply continues. The caller learns through stopped whether the flight is over.
void ProjectileSimulator::ResolveContact(Projectile& projectile, const ProjectileHit& hit, fpVector2& position,
                                         float toHit, bool& stopped)
{
    const ProjectileDefinition& d = projectile.GetDefinition();
    stopped = false;
    if (hit.hasPart && (hit.partFlags & kHatPartFlag) != 0) {
        // The event count before recording is the index the pass-through event is about to get, so
        // this line has to precede RecordPassThrough. ProcessPendingHats later finds the event by
        // that index.
        projectile.pendingHats.push_back({hit.entity, static_cast<std::int32_t>(projectile.events.size())});
        RecordPassThrough(projectile, MakeHitEvent(hit, projectile, ProjectileEventKind::PassThrough), position);
        return;
    }
    const bool shield = IsShieldPart(hit.name);
    const Actor* actor = world_->registry.FindActor(hit.entity);
    const bool immune = actor != nullptr && actor->immuneToTargeting;
    // A contact without an entity id came from a tile map.
    const bool tile = hit.entity.value == 0;
    // Tiles and shield parts turn a shot back whatever its bounce mask says, and shields also
    // block damage and the stop mask. The limits on bounces and distance still apply to them: with
    // MaxBounces 2 the first two contacts bounce and the third stops. A tile met with toHit at
    // zero or below stops the shot at once.
    const bool bounce = tile || shield || (hit.mask & static_cast<std::uint32_t>(projectile.bounceMask)) != 0;
    const bool damages = !shield && !immune && (hit.mask & static_cast<std::uint32_t>(projectile.damageMask)) != 0;
    const bool stop = (!shield && !immune && (hit.mask & static_cast<std::uint32_t>(projectile.stopMask)) != 0) ||
                      (bounce && (projectile.bounceCount >= d.MaxBounces || projectile.travelled >= d.Distance)) ||
                      (tile && toHit <= 0.0f);
    // Damage precedes the end of the flight, and stop is passed along so that a shot with a damage
    // radius leaves its explosion to that end.
    if (damages)
        HandleHit(projectile, MakeHitEvent(hit, projectile, ProjectileEventKind::Hit), position, stop);
    if (stop) {
        const ProjectileHitEvent event = MakeHitEvent(hit, projectile, ProjectileEventKind::Stop);
        EndFlight(event, projectile, position);
        // A damaging contact has already shown its impact effect in HandleHit; without this test
        // it would appear twice.
        if (!damages && projectile.mode == ProjectileMode::Live)
            SpawnImpactEffect(projectile, position, event);
        stopped = true;
        return;
    }
    if (bounce) {
        RecordBounce(projectile, MakeHitEvent(hit, projectile, ProjectileEventKind::Bounce), position);
        const fpVector2 n = hit.normal;
        fpVector2 v = projectile.flightVelocity;
        // Mirrors the velocity on the surface: (300, 400) against the normal (0, -1) becomes (300,
        // -400). A Bounciness of 0.5 then gives (150, -200), a speed of 250, and only after that
        // does MaxSpeed cap it.
        v = v - n * (2.0f * v.Dot(n));
        v = LimitLength(v * d.Bounciness, d.MaxSpeed);
        projectile.flightVelocity = v;
        const float spin = projectile.angularVelocity * d.Bounciness;
        // The spin that matches the speed along the surface: with the normal (0, -1) and the
        // velocity (150, -200) it is 0.067 * 150, about 10. ImpulseFactor blends towards it, from
        // 0, which keeps the damped old spin, to 1, which takes the target outright.
        const float target = kBounceSpinFactor * (n.x * v.y - n.y * v.x);
        projectile.SetAngularVelocity(spin + (target - spin) * d.ImpulseFactor);
        return;
    }
    // Reached only when the shot neither stopped nor bounced, so it is now passing through the
    // unit. A unit it bounced off is not listed and can be hit again.
    if (damages)
        projectile.touchedEntities.push_back(hit.entity);
}

void ProjectileSimulator::RecordPassThrough(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position)
{
    RecordEvent(projectile, std::move(event), position);
}

void ProjectileSimulator::RecordBounce(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position)
{
    ++projectile.bounceCount;
    // Only the speed along the normal counts, so a fast shot grazing a wall shows nothing: (300,
    // 20) against (0, -1) measures 20, while (300, 400) measures 400 and passes the limit of 200.
    const bool hard = std::fabs(event.velocity.Dot(event.normal)) >= kBounceEffectSpeed;
    RecordEvent(projectile, event, position);
    if (projectile.mode == ProjectileMode::Live && hard)
        SpawnImpactEffect(projectile, position, projectile.events.back());
}

// Records the hit in each mode, but only a live projectile goes on to damage and effects, so a
// preview traces the same path without touching its targets.
void ProjectileSimulator::HandleHit(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position,
                                    bool stop)
{
    RecordEvent(projectile, event, position);
    if (projectile.mode != ProjectileMode::Live)
        return;
    // Refers into the projectile's event list, so code added below must not record another event
    // while this is in use: growth of the list could leave it dangling.
    const ProjectileHitEvent& recorded = projectile.events.back();
    const ProjectileDefinition& d = projectile.GetDefinition();
    GameObject* object = world_->registry.GetGameObject(recorded.entity);
    if (object != nullptr &&
        (static_cast<std::uint32_t>(object->collisionType) & static_cast<std::uint32_t>(projectile.damageMask)) != 0) {
        if (projectile.effectsSpawned && d.KillAttachedEffectsOnEnemyHit) {
            // The effects are gathered first and destroyed afterwards, so the registry view is not
            // changed while it is being walked.
            std::vector<Entity*> attached;
            for (const auto& [id, entity] : world_->registry.View(EntityType::Effect)) {
                if (static_cast<const Effect*>(entity)->attachedId == projectile.id)
                    attached.push_back(entity);
            }
            for (Entity* effect : attached)
                simulator_->GetEntitySimulator().DestroyEntity(*effect, false);
        }
        const fpVector2 direction = UnitOf(recorded.velocity);
        HitInfo hit;
        hit.sourceId = projectile.shooter;
        if (!d.IgnoreBodypart)
            hit.bodyPart = recorded.name;
        hit.position = position;
        // The velocity and constant shares are summed here: a velocity of (600, 0) with factor 0.1
        // and constant 50 gives (110, 0). The share that grows with damage travels separately in
        // forcePerDamage.
        hit.force = recorded.velocity * d.HitForceVelocityFactor + direction * d.HitForceConstant;
        hit.forcePerDamage = direction * d.HitForceDamageFactor;
        CombatSimulator& combat = simulator_->GetCombatSimulator();
        // A direct hit uses the seed stored in the projectile, whereas Explode draws a new one for
        // each object.
        const auto direct = [&] {
            return combat.ApplyDamage(hit, object->id, projectile.damage, projectile.trajectorySeed);
        };
        bool applied = false;
        if (projectile.damage.DamageRadius > 0.0f) {
            // A shot that stops here explodes at the end of its flight instead.
            if (!stop) {
                // A shot with a damage radius that flies on does a plain direct hit if it has no
                // explode-on-hit effect. Otherwise it explodes here, with a direct hit before that
                // only if BulletDamage is set. The flag applied reports just the direct hit, so an
                // explosion alone triggers neither the target's HitEffect nor the achievements
                // below.
                if (d.ExplodeOnHitEffect.empty()) {
                    applied = direct();
                } else {
                    if (d.BulletDamage)
                        applied = direct();
                    Explode(projectile);
                    simulator_->GetEntitySimulator().SpawnEffect(projectile.GetPosition(), 0.0f,
                                                                 d.ExplodeOnHitEffect.str(), 0.0f, false);
                    if (d.CameraShake.Distance != 0.0f && d.CameraShake.Time != 0.0f)
                        world_->cameraState.StartShake(d.CameraShake.Distance, d.CameraShake.Time,
                                                       d.CameraShake.Interpolation);
                }
            }
        } else {
            applied = direct();
        }
        const GameObjectDefinition& objectDefinition = object->GetDefinition();
        if (applied && !objectDefinition.HitEffect.empty()) {
            simulator_->GetEntitySimulator().SpawnEffect(position,
                                                         WrapAngle(std::atan2(recorded.normal.y, recorded.normal.x)),
                                                         objectDefinition.HitEffect.str(), 0.0f, false);
        }
        CountHitAchievements(projectile, *object, applied);
    }
    // Depends on the material alone, so it also shows when the damage was not applied or the
    // object is gone from the registry, as long as a material is found.
    SpawnImpactEffect(projectile, position, recorded);
}

void ProjectileSimulator::SpawnImpactEffect(const Projectile& projectile, const fpVector2& position,
                                            const ProjectileHitEvent& event)
{
    if (projectile.mode != ProjectileMode::Live)
        return;
    const MaterialDefinition* material = GetHitMaterial(event);
    if (material == nullptr)
        return;
    // The effect is chosen by a pair: the material that was hit and the damage material of the
    // shot. Event kinds other than hit, stop and bounce leave the name empty and show nothing.
    const char* damageMaterial = projectile.damage.DamageMaterialType.c_str();
    mapped_const_string_ref name;
    if (event.kind == ProjectileEventKind::Hit || event.kind == ProjectileEventKind::Stop)
        name = material->GetHitEffect(damageMaterial);
    else if (event.kind == ProjectileEventKind::Bounce)
        name = material->GetBounceEffect(damageMaterial);
    if (name.empty())
        return;
    simulator_->GetEntitySimulator().SpawnEffect(position, AngleInFullTurn(event.normal), name.str(), 0.0f, false);
}

// A tile map named by the event takes precedence over its entity. Returns null when there is no
// active layer, no such tile or no material name, so callers must check.
const MaterialDefinition* ProjectileSimulator::GetHitMaterial(const ProjectileHitEvent& event) const
{
    mapped_const_string_ref name;
    const Entity* map = event.tileMap.value != 0 ? world_->registry.Find(event.tileMap) : nullptr;
    if (map != nullptr && map->type == EntityType::TileMap) {
        const auto& tileMap = static_cast<const TileMap&>(*map);
        if (!tileMap.HasActiveLayer())
            return nullptr;
        const std::shared_ptr<Tileset>& tileset = tileMap.GetActiveLayer().TileSet;
        const std::uint32_t index = event.cell & kTileIndexMask;
        // A cell word can name a tile the tileset does not have.
        if (tileset == nullptr || index >= tileset->Tiles.size())
            return nullptr;
        name = tileset->Tiles[index].Material;
    } else if (const GameObject* object = world_->registry.GetGameObject(event.entity)) {
        name = object->GetDefinition().Material;
    }
    if (name.empty())
        return nullptr;
    return TableOf<MaterialDefinition>().Find(name.c_str());
}

// Decides the fate of the hats the shot has passed through, by what came after each pass. The
// choice is delayed because only the next event tells whether the shot went on to hit the wearer.
// Entries that are settled are erased without advancing i, since the next one moves into their
// place.
void ProjectileSimulator::ProcessPendingHats(Projectile& projectile)
{
    auto& hats = projectile.pendingHats;
    for (std::size_t i = 0; i < hats.size();) {
        const PendingHat hat = hats[i];
        const auto index = static_cast<std::size_t>(hat.event);
        if (index >= projectile.events.size()) {
            hats.erase(hats.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const ProjectileHitEvent event = projectile.events[index];
        const fpVector2 point = projectile.GetEventPoint(event);
        // A later event settles the matter at once: one on another entity or a tile knocks the hat
        // off, one on the wearer does not, and the entry goes either way.
        if (index + 1 < projectile.events.size()) {
            // A hit on the same unit right behind its hat leaves the hat to that hit.
            if (projectile.events[index + 1].entity != event.entity)
                KnockOffHat(projectile, point, event);
            hats.erase(hats.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const TrajectoryPoint& recorded = projectile.points[static_cast<std::size_t>(event.point)];
        // With no later event yet, the hat waits until one limit is exceeded. Passed at 1.00 s, it
        // stays pending at 1.03 s if the shot is 100 units away, and comes off at 1.05 s or beyond
        // 240 units.
        if (std::fabs(recorded.time - projectile.elapsed) > kHatKnockSeconds ||
            (projectile.GetPosition() - point).LengthSquared() > kHatKnockDistanceSquared) {
            KnockOffHat(projectile, point, event);
            hats.erase(hats.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void ProjectileSimulator::KnockOffHat(Projectile& projectile, const fpVector2& point, const ProjectileHitEvent& event)
{
    Actor* actor = world_->registry.FindActor(event.entity);
    // The hat is cleared further down, so a second shot through the same unit finds nothing to
    // knock off.
    if (actor == nullptr || actor->hat.empty())
        return;
    const ProjectileDefinition& d = projectile.GetDefinition();
    // An amount of 20, factor 2, multiplier 1 and constant 50 give a push of 90 along the flight;
    // the velocity share is added to it below.
    const float push =
        static_cast<float>(d.Damage.Amount) * d.HitForceDamageFactor * d.Damage.DamageMultiplier + d.HitForceConstant;
    const fpVector2 impulse = UnitOf(event.velocity) * push + event.velocity * d.HitForceVelocityFactor;
    if (world_->rigidCharacters != nullptr)
        world_->rigidCharacters->DetachAttachment(*actor, "Hat", point, impulse, true);
    simulator_->GetTacticsController().GetBarks().BarkLoseHat(*actor);
    world_->PlaySoundAtEntity(*actor, actor->GetActorDefinition().HatHitSound, 1.0f, 1.0f);
    actor->hat = {};
    actor->hatLost = true;
    // Comes after the hat is cleared and marked lost, so the crew's hats are stored with the loss
    // already in place.
    if (actor->faction.str() == world_->playerFactionName)
        simulator_->GetTacticsController().StoreCrewHats();
    if (projectile.faction == world_->playerFactionName)
        Achievements::UpdateCounter("cntr_hat_trick", 1, false, true);
}

// Carries out what the definition asks for at the end of a flight. The parts are independent of
// each other, so a shot without a damage radius can still ignite, create objects, show its effect
// or shake the camera.
void ProjectileSimulator::OnProjectileEnd(Projectile& projectile)
{
    const ProjectileDefinition& d = projectile.GetDefinition();
    const fpVector2 position = projectile.GetPosition();
    if (projectile.damage.DamageRadius > 0.0f)
        Explode(projectile);
    if (d.IgniteRange > 0.0f) {
        std::vector<GameObject*> flammable;
        GetObjectsInCircle(position, d.IgniteRange, flammable, kFlammableCategory);
        // Ignition is an ordinary damage call of amount 1 without criticals, made on each
        // flammable object in range. It carries the shooter as its source, as a hit does.
        DamageInfo ignite;
        ignite.Amount = 1;
        ignite.CanCrit = false;
        HitInfo hit;
        hit.sourceId = projectile.shooter;
        hit.position = position;
        for (GameObject* object : flammable)
            simulator_->GetCombatSimulator().ApplyDamage(hit, object->id, ignite, 0);
    }
    // A range below 1 creates nothing.
    if (d.CreateOnEndRange >= 1)
        simulator_->GetCombat().CreateOnEnd(d.CreateOnEndType.str(), d.CreateOnEndRange, kCreateDeferred,
                                            static_cast<std::int32_t>(d.ObjectStopMask), position);
    if (!d.EffectOnEnd.empty())
        simulator_->GetEntitySimulator().SpawnEffect(position, 0.0f, d.EffectOnEnd.str(), 0.0f, false);
    // The shake needs both a distance and a time; either one at zero turns it off.
    if (d.CameraShake.Distance != 0.0f && d.CameraShake.Time != 0.0f)
        world_->cameraState.StartShake(d.CameraShake.Distance, d.CameraShake.Time, d.CameraShake.Interpolation);
}

// The physics query takes the square around the circle, so its corners bring in objects that are
// too far away; the distance to the nearest point of each object's box then removes them. The
// output list is cleared first.
void ProjectileSimulator::GetObjectsInCircle(const fpVector2& centre, float radius, std::vector<GameObject*>& out,
                                             std::uint32_t mask)
{
    out.clear();
    std::vector<Entity*> found;
    simulator_->GetPhysicsSimulator().GetObjectsInRect(
        mask, {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius}, found);
    for (Entity* entity : found) {
        GameObject* object = world_->registry.GetGameObject(entity->id);
        // An object the query reports twice is taken once, or an explosion would damage it twice.
        if (object == nullptr || std::find(out.begin(), out.end(), object) != out.end())
            continue;
        const fpVector2 p = object->GetPosition() + object->boundsOffset;
        // Clamping the centre to the box gives the box's nearest point. With radius 50 around (0,
        // 0), a box from (40, 40) to (60, 60) has (40, 40) nearest: 3200 is not below 2500, so it
        // is left out although it overlaps the square. A box that just touches the rim is out too.
        const float nearestX = std::clamp(centre.x, p.x, p.x + object->boundsSize.x);
        const float nearestY = std::clamp(centre.y, p.y, p.y + object->boundsSize.y);
        const float dx = nearestX - centre.x;
        const float dy = nearestY - centre.y;
        if (dx * dx + dy * dy < radius * radius)
            out.push_back(object);
    }
}

void ProjectileSimulator::Explode(Projectile& projectile)
{
    const float radius = projectile.damage.DamageRadius;
    // Written as a negation so that a radius that is not a number is refused as well.
    if (!(radius > 0.0f))
        return;
    const ProjectileDefinition& d = projectile.GetDefinition();
    const fpVector2 centre = projectile.GetPosition();
    std::vector<GameObject*> objects;
    GetObjectsInCircle(centre, radius, objects);
    // The player's units take the difficulty's own amount.
    const std::ptrdiff_t difficulty = CurrentDifficultyIndex(*world_);
    // Outside a campaign the index is -1, and the list may be shorter than the difficulty table;
    // in both cases the projectile's own amount stands.
    const bool playerOverride = difficulty >= 0 && static_cast<std::size_t>(difficulty) < d.PlayerDamageOverride.size();
    for (GameObject* object : objects) {
        const fpVector2 corner = object->GetPosition() + object->boundsOffset;
        const fpRect bounds{corner.x, corner.y, object->boundsSize.x, object->boundsSize.y};
        const fpVector2 middle{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
        float t = 0.0f;
        fpVector2 normal;
        fpVector2 nearest = centre;
        // Distance is measured to where the line from the centre to the object's middle enters its
        // box, which need not be the box's nearest point. A centre inside the box gives t 0, so
        // nearest stays at the centre and the object takes the full factor.
        if (EnterBox(bounds, centre, middle, t, normal) && t > 0.0f)
            nearest = centre + (middle - centre) * t;
        const float distance = (nearest - centre).Length();
        float factor = 1.0f;
        // An object entered 30 units away in a radius of 60 gets 0.5; at 57 units the formula
        // gives 0.05 and the floor raises it to 0.2.
        if (projectile.damage.DamageRadiusFalloff)
            factor = std::max(kFalloffFloor, 1.0f - distance / radius);
        HitInfo hit;
        hit.sourceId = projectile.shooter;
        hit.position = centre;
        hit.scale = factor;
        // A copy for each object, so the player's override reaches neither the next object nor the
        // push below.
        DamageInfo damage = projectile.damage;
        if (playerOverride && object->faction.str() == world_->playerFactionName)
            damage.Amount = d.PlayerDamageOverride[static_cast<std::size_t>(difficulty)];
        Random* random = GetGlobalRandom();
        // One number is drawn for each object, so the count and order of the objects found affect
        // the later results of the global random. Without a generator the seed is 0.
        const std::uint32_t seed = random != nullptr ? random->NextUInt() : 0u;
        simulator_->GetCombatSimulator().ApplyDamage(hit, object->id, damage, seed);
    }
    // One push is queued for the whole explosion, after the damage loop, and it is queued even
    // when no object was in range. Its strength comes from the projectile's own amount, without
    // the falloff factor used for damage.
    RadialForceRequest push;
    push.centre = centre;
    push.radius = radius;
    push.strength =
        static_cast<float>(projectile.damage.Amount) * d.HitForceDamageFactor * projectile.damage.DamageMultiplier +
        d.HitForceConstant;
    push.mask = kExplosionImpulseCategories;
    push.falloff = kExplosionFalloff;
    simulator_->GetPhysicsSimulator().QueueRadialForce(push);
}

void ProjectileSimulator::CountHitAchievements(const Projectile& shot, GameObject& object, bool applied)
{
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    // Nothing counts unless the damage was applied to an actor.
    if (menu == nullptr || !menu->EnableAchievements || !applied || !object.IsActor())
        return;
    const Projectile* projectile = &shot;
    if (projectile->faction != world_->playerFactionName || object.faction.str() == projectile->faction)
        return;
    // Valid as a kill test because HandleHit calls this after the damage was applied.
    const bool dead = object.hitPoints <= 0;
    // The flag is a member, so while it stays set further ricochet kills add nothing.
    if (projectile->bounceCount >= 1 && dead && !ricochetKillCounted_) {
        ricochetKillCounted_ = true;
        Achievements::UpdateCounter("cntr_ricochet_kills", 1, false, true);
    }
    const Actor* shooter = world_->registry.FindActor(projectile->shooter);
    // The two counters below depend on the action the shooter is performing at the moment of the
    // hit; a shooter that is gone or has no current action adds nothing.
    if (shooter == nullptr || shooter->currentAction == nullptr)
        return;
    const std::string shooterName = shooter->GetActorDefinition().Name.str();
    const ActionDefinition& action = shooter->currentAction->GetDefinition();
    const bool attack = action.Type.str() == "attack";
    // Counts each applied hit, deadly or not, whereas the next counter requires a kill.
    if (attack && shooterName == "valentine" && action.Name.str() == "piercing_shot")
        Achievements::UpdateCounter("cntr_piercing_shot", 1, false, true);
    if (attack && dead && shooterName == "ghost" && action.Name.str() == "ghost_charge_beam")
        Achievements::UpdateCounter("cntr_lightning_coil_shot_dlc01", 1, false, true);
}

} // namespace qrn
