/*
 * Creates and places the projectiles of a unit's weapon and keeps the aiming preview that shows
 * where a shot would go. Shots and previews are built by the same SpawnShotProjectile and start
 * from the same GetShotOrigin, so a change to either affects both. The preview is found again
 * through unit.aimPreviewId, which ShowPreview sets and RemovePreview clears. Other methods test
 * whether the way from the pivot to the muzzle is free and turn angles into a facing plus a
 * steered angle.
 */
#include "Game/Battle/AimSimulator.h"

#include <cmath>

#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr auto kCoverMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Cover));
constexpr auto kDoorMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Door));

// The same calculation as in Fire, so preview and muzzle test use the angle the shot will leave
// at.
float GetShotAngle(const Actor& unit)
{
    return unit.GetFacingAimAngle(unit.aimAngle);
}

// The colour named by the properties, when they name one; the projectile's own otherwise.
void SetSightLineColor(const PropertyMap& properties, Projectile& projectile)
{
    if (const Variant* color = properties.Find("Projectile.SightLineColor"))
        projectile.sightLineColor = color->ToColor4();
}

// Clears the bits named by the property's words, split at semicolons, bars, spaces or tabs.
// Without the property the mask stays as it is.
void RemoveMaskWords(const PropertyMap& properties, const char* name, CollisionType& mask)
{
    const Variant* value = properties.Find(name);
    if (value == nullptr)
        return;
    mask &= ~ParseFlagWords<CollisionType>(properties.GetString(name, std::string()), ";| \t");
}

} // namespace

AimSimulator::AimSimulator(World& world, Simulator& simulator) : world_(&world), simulator_(&simulator) {}

// Sets the wanted angle and marks the unit as turning; the current aim angle and the facing are
// left alone. The angle is measured from the unit's centre, not from its aim pivot.
void AimSimulator::SetTarget(Actor& unit, const fpVector2& point)
{
    const fpVector2 from = unit.GetCenter();
    unit.targetAimAngle = std::atan2(point.y - from.y, point.x - from.x);
    unit.aimTurning = true;
}

Projectile* AimSimulator::ShowPreview(Actor& unit)
{
    Projectile* preview = FindPreview(unit);
    if (preview == nullptr) {
        preview = CreateShotProjectile(unit, unit.GetPosition(), GetShotAngle(unit));
        if (preview == nullptr)
            return nullptr;
        // Update keeps the projectile step open for live projectiles, so a preview must not stay
        // in that mode.
        preview->mode = ProjectileMode::Preview;
        unit.aimPreviewId = preview->id;
    }
    UpdatePreview(unit, *preview);
    return preview;
}

// A projectile spawned a moment ago may still wait in pendingAddQueue. Without that second search
// ShowPreview could miss it and spawn another. The type is checked before the cast, so an id that
// names another kind of entity gives null.
Projectile* AimSimulator::FindPreview(const Actor& unit) const
{
    if (!unit.aimPreviewId.IsValid())
        return nullptr;
    Entity* found = world_->registry.Find(unit.aimPreviewId);
    if (found == nullptr) {
        for (Entity* pending : world_->pendingAddQueue) {
            if (pending != nullptr && pending->id == unit.aimPreviewId) {
                found = pending;
                break;
            }
        }
    }
    return found != nullptr && found->type == EntityType::Projectile ? static_cast<Projectile*>(found) : nullptr;
}

void AimSimulator::UpdatePreview(Actor& unit, Projectile& projectile)
{
    // Placed first, because the trajectory is computed from the projectile's position and
    // direction.
    PlacePreview(unit, projectile);
    simulator_->GetProjectileSimulator().PreviewTrajectory(projectile, unit.GetPosition());
}

void AimSimulator::PlacePreview(Actor& unit, Projectile& projectile)
{
    fpVector2 origin;
    fpVector2 direction;
    GetShotOrigin(GetShotAngle(unit), unit.GetPosition(), unit, origin, direction);
    projectile.SetPosition(origin);
    projectile.SetDirection(direction);
}

void AimSimulator::RemovePreview(Actor& unit)
{
    if (Projectile* preview = FindPreview(unit))
        simulator_->GetEntitySimulator().DestroyEntityImmediate(*preview);
    // Cleared even when no projectile was found, so that a stale id does not remain on the unit.
    unit.aimPreviewId = IDType<Entity>();
}

// Takes the second event when there are at least two, otherwise the last point of the trajectory.
// False means there is no preview or it has neither; the point is then left unchanged.
bool AimSimulator::GetPreviewImpactPoint(const Actor& unit, fpVector2& point) const
{
    const Projectile* preview = FindPreview(unit);
    if (preview == nullptr)
        return false;
    if (preview->events.size() >= 2) {
        point = preview->GetEventPoint(preview->events[1]);
        return true;
    }
    if (preview->points.empty())
        return false;
    point = {preview->points.back().x, preview->points.back().y};
    return true;
}

Projectile* AimSimulator::CreateShotProjectile(Actor& unit, const fpVector2& position, float angle)
{
    const WeaponDefinition* weapon = unit.GetWeaponDefinition();
    if (weapon == nullptr || weapon->Projectile == "")
        return nullptr;
    return SpawnShotProjectile(unit, position, angle, weapon->Projectile.str(), false);
}

// Differs from CreateShotProjectile in the last argument alone: the projectile is prepared as a
// one-off and not spawned. Both give null for a unit without a weapon or a weapon without a
// projectile.
Projectile* AimSimulator::CreatePreviewProjectile(Actor& unit, const fpVector2& position, float angle)
{
    const WeaponDefinition* weapon = unit.GetWeaponDefinition();
    if (weapon == nullptr || weapon->Projectile == "")
        return nullptr;
    return SpawnShotProjectile(unit, position, angle, weapon->Projectile.str(), true);
}

// Settings are layered: the projectile's definition, then the unit's properties, then those of the
// running action. The sight line takes the longest, so 200, 350 and 300 give 350, whereas for the
// colour the last one named wins. The bounce and stop masks are trimmed by the action alone. Null
// comes back for an unknown definition or a failed creation.
Projectile* AimSimulator::SpawnShotProjectile(Actor& unit, const fpVector2& position, float angle,
                                              const std::string& definitionName, bool oneOff)
{
    if (definitionName.empty() || TableOf<ProjectileDefinition>().Find(definitionName) == nullptr)
        return nullptr;
    fpVector2 origin;
    fpVector2 direction;
    GetShotOrigin(angle, position, unit, origin, direction);
    EntitySimulator& entities = simulator_->GetEntitySimulator();
    Projectile* projectile = oneOff ? entities.PreparePreviewProjectile(origin, definitionName, direction)
                                    : entities.SpawnProjectile(origin, definitionName, direction);
    if (projectile == nullptr)
        return nullptr;
    projectile->faction = unit.faction.str();
    projectile->shooter = unit.id;

    const ActorDefinition& definition = unit.GetActorDefinition();
    const PropertyMap& unitProperties = definition.Properties;
    projectile->sightLineLength = std::max(projectile->GetDefinition().SightLineLength,
                                           unitProperties.GetFloat("Projectile.SightLineLength", 0.0f));
    SetSightLineColor(unitProperties, *projectile);
    projectile->showExplosionRadius =
        unitProperties.GetBool("Projectile.ShowExplosionRadius", projectile->showExplosionRadius);
    if (unit.currentAction != nullptr) {
        const PropertyMap& actionProperties = unit.currentAction->GetDefinition().Properties;
        projectile->sightLineLength =
            std::max(projectile->sightLineLength, actionProperties.GetFloat("Projectile.SightLineLength", 0.0f));
        SetSightLineColor(actionProperties, *projectile);
        RemoveMaskWords(actionProperties, "ObjectBounceMaskRemove", projectile->bounceMask);
        RemoveMaskWords(actionProperties, "ObjectStopMaskRemove", projectile->stopMask);
    }
    if (definition.CanIgnoreNearbyCover && world_->physics.world != nullptr) {
        fpRect area = unit.GetBounds();
        // Moving the corner by one margin and growing the size by two widens the box evenly: with
        // a margin of 10, a span from 100 to 120 becomes 90 to 130.
        area.x -= kNearbyCoverSideUnits;
        area.y -= kNearbyCoverHeightUnits;
        area.width += 2.0f * kNearbyCoverSideUnits;
        area.height += 2.0f * kNearbyCoverHeightUnits;
        std::vector<Entity*>& covers = world_->physics.GetScratchList();
        PhysicsWorld::GetObjectsInRect(kCoverMask, *world_->physics.world, area, covers);
        for (const Entity* cover : covers) {
            // The query counts Box2D's polygon skin as overlap; the cover's own box decides.
            const fpRect box = cover->GetBounds();
            // The comparisons are strict, so a cover whose edge just touches the area still counts
            // as near.
            if (box.x > area.x + area.width || box.x + box.width < area.x || box.y > area.y + area.height ||
                box.y + box.height < area.y)
                continue;
            // Keeps an id from being listed twice.
            if (std::find(projectile->ignoredEntities.begin(), projectile->ignoredEntities.end(), cover->id) ==
                projectile->ignoredEntities.end())
                projectile->ignoredEntities.push_back(cover->id);
        }
    }
    return projectile;
}

// The table's offset is relative to the pivot, which lies pivotHeight above the position. Position
// (100, 200), pivot height 30 and an offset of (12, -4) give an origin of (112, 166). The
// direction has length 1.
void AimSimulator::GetShotOrigin(float angle, const fpVector2& position, const Actor& unit, fpVector2& origin,
                                 fpVector2& direction)
{
    const AimSample offset = AimTable::Sample(unit.aimTable, angle);
    origin = {position.x + offset.x, position.y + offset.y - unit.aimTable.pivotHeight};
    direction = {std::cos(angle), std::sin(angle)};
}

bool AimSimulator::IsMuzzleClear(const Actor& unit) const
{
    return IsMuzzleClearAt(unit.GetPosition(), unit, GetShotAngle(unit));
}

// Follows the line from the pivot to the muzzle, since a barrel reaching through a wall or door
// would let the shot start on the far side. The position is a parameter, so a place where the unit
// does not stand can be tested; the unit supplies just its aim table.
bool AimSimulator::IsMuzzleClearAt(const fpVector2& position, const Actor& unit, float angle) const
{
    const fpVector2 base{position.x, position.y - unit.aimTable.pivotHeight};
    const AimSample offset = AimTable::Sample(unit.aimTable, angle);
    const fpVector2 muzzle{base.x + offset.x, base.y + offset.y};
    const float length = std::hypot(muzzle.x - base.x, muzzle.y - base.y);
    // A muzzle on the pivot has no direction to cast in, and dividing by its length would fail.
    // Otherwise an offset of (3, 4) gives length 5 and direction (0.6, 0.8).
    if (length > 0.0f) {
        const fpVector2 direction{(muzzle.x - base.x) / length, (muzzle.y - base.y) / length};
        RayCastHit hit;
        // One map with a projectile-stopping cell on the way is enough to block; where it was hit
        // does not matter.
        for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
            if (static_cast<const TileMap*>(entity)->RayCast(direction, base, length, cell::kStopsProjectiles, hit))
                return false;
        }
    }
    if (base.x != muzzle.x || base.y != muzzle.y) {
        std::vector<TraceHit> doors;
        world_->physics.TraceObjects(base, muzzle, kDoorMask, doors, false);
        if (!doors.empty())
            return false;
    }
    return true;
}

void AimSimulator::AimAtPoint(Actor& unit)
{
    const float angle = Actor::GetAimAngleThroughPoint(unit.aimPoint, unit.GetPosition(), unit.aimTable);
    const auto [a, facing] = Actor::SplitAimAngle(angle, unit);
    // Must come before steeredAimAngle is overwritten. The offset keeps the old angle recoverable
    // as new angle plus offset: from 0.5 to 0.2 it is 0.3.
    unit.aimOffset = unit.steeredAimAngle - a;
    // The value kept beside the facing goes back to 0, as on every facing change.
    unit.direction = {facing, 0.0f};
    unit.steeredAimAngle = a;
}

// Splits the angle as AimAtPoint does, but leaves aimOffset untouched, so the steered angle jumps
// without a record of the old one.
void AimSimulator::FaceChargeAngle(Actor& unit)
{
    const auto [a, facing] = Actor::SplitAimAngle(unit.chargeAngle, unit);
    unit.steeredAimAngle = a;
    unit.direction = {facing, 0.0f};
}

} // namespace qrn
