#pragma once
// What the fire actions ask of the battle above the world library: the aim member, the tactics
// controller, the camera, the character's animation and the player's settings. The action driver
// hands it over in every step; tests drive the actions through a scripted one.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
struct DamageInfo;
struct UserInput;

class FireActionPort
{
public:
    virtual ~FireActionPort();

    // ---- Aim member ----
    virtual void ShowPreview(Actor& unit) = 0;
    // Shows the preview when it is missing and flies it again.
    virtual void RefreshPreview(Actor& unit) = 0;
    virtual void RemovePreview(Actor& unit) = 0;
    virtual bool IsMuzzleClear(const Actor& unit) const = 0;
    virtual bool IsMuzzleClearAt(const fpVector2& position, const Actor& unit, float angle) const = 0;
    virtual void Fire(Actor& unit, const DamageInfo& damage, Entity::ID target, bool skipAnimation) = 0;
    virtual void AimAtPoint(Actor& unit) = 0;

    // ---- Tactics ----
    virtual void SetActorWeapon(Actor& unit, const std::string& weapon) = 0;
    virtual bool HasAdjacentEnemies(const iVector2& tile, const Actor& unit) const = 0;
    // A unit that flips to face turns toward its nearest known target.
    virtual void FaceNearestTarget(Actor& unit) = 0;
    virtual void ReleaseActorFocus(Actor& unit) = 0;
    // The shooter's bark as its weapon starts charging.
    virtual void BarkCharging(Actor& unit) = 0;
    virtual void PlaySoundAt(const fpVector2& position, const std::string& cue) = 0;
    // Any live projectile in the World.
    virtual bool IsProjectileInFlight() const = 0;
    // Moves the effect to the point, or spawns one of the name there when it is gone; its id.
    virtual Entity::ID PlaceEffect(Entity::ID effect, const std::string& name, const fpVector2& point) = 0;
    virtual void DestroyEntity(Entity::ID id) = 0;
    // The unit's "chargebeam" charges and the damage of a charge step; 0 without the perk.
    virtual std::int32_t GetChargeBeamCharges(const Actor& unit) const = 0;
    virtual std::int32_t GetChargeStepDamage(const Actor& unit, std::int32_t charges) const = 0;
    virtual void SpendCharges(Actor& unit) = 0;

    // ---- Character ----
    virtual void SetAnimationInput(Actor& unit, const std::string& input) = 0;
    // The aim pose is reached: the current animation is "Aim" and its blend has finished.
    virtual bool IsInAimPose(const Actor& unit) const = 0;

    // ---- Player's view and settings ----
    virtual bool IsDirectAim() const = 0;
    virtual float GetAimSensitivity() const = 0;
    // Seconds of battle, for the aim sway.
    virtual double GetBattleTime() const = 0;
    // The pointer in world coordinates.
    virtual fpVector2 GetPointerWorld(const UserInput& input) const = 0;
    // The pointer may aim: no panel holds it, no blocking step waits, and the aim marker is shown.
    virtual bool CanMouseAim(const UserInput& input) const = 0;
    virtual bool IsMouseAimControl() const = 0;
    // The camera's visible rectangle and its position.
    virtual fpRect GetViewRect() const = 0;
    virtual void MoveCamera(const fpVector2& delta) = 0;
    // Asks the driver to trigger the unit's current action (a click on the aim marker).
    virtual void TriggerCurrentAction(Actor& unit) = 0;
};

} // namespace qrn
