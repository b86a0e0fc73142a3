#pragma once
// The part of the tactics controller that turns a unit's aim into projectiles: the live trajectory
// preview of the aiming unit, the projectiles a weapon fires (muzzle, direction, masks, the cover
// it shoots over), the shot itself (damage split, spread, pre-simulation, camera focus, bullet
// time) and the end of the battle's "projectile" and "hurt" steps.
#include <cstdint>
#include <optional>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class Projectile;
class Simulator;
class World;
struct DamageInfo;

class AimSimulator
{
public:
    // Cover this close to the unit's sides (and half of it above and below) is shot over.
    static constexpr float kNearbyCoverSideUnits = 60.0f;
    static constexpr float kNearbyCoverHeightUnits = 30.0f;
    // The side of the square framed when a shot hits nothing that asks for focus.
    static constexpr float kFocusSquareUnits = 80.0f;
    // A pre-simulated flight is followed this far, whatever the definition's trace distance.
    static constexpr float kPreSimulationUnits = 10000.0f;
    // The hit time of a flight that hits nothing.
    static constexpr float kNoHitSeconds = 10000.0f;

    AimSimulator(World& world, Simulator& simulator);

    // The "hurt" and "projectile" steps of the sequence queue.
    void Update(float dt);
    // Turns the unit's aim toward a point (the aim click); the unit turns its own aim.
    void SetTarget(Actor& unit, const fpVector2& point);
    // A charging unit holds its charge angle: its steered aim angle and facing follow from it.
    void FaceChargeAngle(Actor& unit);

    // ---- Preview ----
    // The unit's preview projectile, found or made, then refreshed.
    Projectile* ShowPreview(Actor& unit);
    // Among the World's entities, else among those waiting to be added; null when none.
    Projectile* FindPreview(const Actor& unit) const;
    void UpdatePreview(Actor& unit, Projectile& projectile);
    // At the shot origin of the unit's facing aim angle, with that direction.
    void PlacePreview(Actor& unit, Projectile& projectile);
    // Destroys the unit's preview projectile at once.
    void RemovePreview(Actor& unit);
    // The point of the preview's first contact, else its last trajectory point.
    bool GetPreviewImpactPoint(const Actor& unit, fpVector2& point) const;

    // ---- Shot projectiles ----
    // A live projectile of the unit's weapon, spawned and registered.
    Projectile* CreateShotProjectile(Actor& unit, const fpVector2& position, float angle);
    // The World's one scratch projectile, made afresh for a one-off simulation.
    Projectile* CreatePreviewProjectile(Actor& unit, const fpVector2& position, float angle);
    Projectile* SpawnShotProjectile(Actor& unit, const fpVector2& position, float angle,
                                    const std::string& definitionName, bool oneOff);
    // The muzzle of a unit at `position` aiming at `angle`, and the direction of the angle.
    static void GetShotOrigin(float angle, const fpVector2& position, const Actor& unit, fpVector2& origin,
                              fpVector2& direction);

    // Fires the unit's weapon once: extra damage added to the attack (none for null), the target
    // the camera frames when nothing else asks, and no "fire" input for a burst's inner shots.
    void Fire(Actor& unit, const DamageInfo* extraDamage, Entity::ID target, bool skipAnimation);

    // ---- Aim ----
    bool IsMuzzleClear(const Actor& unit) const;
    // No wall cell that stops projectiles and no door between the unit's pivot and its muzzle.
    bool IsMuzzleClearAt(const fpVector2& position, const Actor& unit, float angle) const;
    // The aim angle and facing follow the unit's aim point.
    static void AimAtPoint(Actor& unit);

    std::int32_t updates = 0;

private:
    World* world_;
    Simulator* simulator_;
};

} // namespace qrn
