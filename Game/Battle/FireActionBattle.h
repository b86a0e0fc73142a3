/*
 * Lets code that knows only FireActionPort work on a running battle without seeing the simulators
 * behind it. The object is built from a World, a Simulator and a TacticsController and stores only
 * pointers to them, so it has no state of its own to reset between actions. Requests that change
 * the battle are passed on through those three, while the const queries read their current state
 * or the player's settings.
 */
#pragma once
// The battle's answers to the fire actions: the aim member, the tactics controller and its parts,
// the camera stand-in, the World's characters and the player's settings.
#include "Game/Actions/FireActionPort.h"

namespace qrn {

class Simulator;
class TacticsController;
class World;

class FireActionBattle final : public FireActionPort
{
public:
    FireActionBattle(World& world, Simulator& simulator, TacticsController& tactics);

    void ShowPreview(Actor& unit) override;
    void RefreshPreview(Actor& unit) override;
    void RemovePreview(Actor& unit) override;
    bool IsMuzzleClear(const Actor& unit) const override;
    bool IsMuzzleClearAt(const fpVector2& position, const Actor& unit, float angle) const override;
    void Fire(Actor& unit, const DamageInfo& damage, Entity::ID target, bool skipAnimation) override;
    void AimAtPoint(Actor& unit) override;

    void SetActorWeapon(Actor& unit, const std::string& weapon) override;
    bool HasAdjacentEnemies(const iVector2& tile, const Actor& unit) const override;
    void FaceNearestTarget(Actor& unit) override;
    void ReleaseActorFocus(Actor& unit) override;
    void BarkCharging(Actor& unit) override;
    void PlaySoundAt(const fpVector2& position, const std::string& cue) override;
    bool IsProjectileInFlight() const override;
    Entity::ID PlaceEffect(Entity::ID effect, const std::string& name, const fpVector2& point) override;
    void DestroyEntity(Entity::ID id) override;
    std::int32_t GetChargeBeamCharges(const Actor& unit) const override;
    std::int32_t GetChargeStepDamage(const Actor& unit, std::int32_t charges) const override;
    void SpendCharges(Actor& unit) override;

    void SetAnimationInput(Actor& unit, const std::string& input) override;
    bool IsInAimPose(const Actor& unit) const override;

    // The settings are read again on each call, so a change made during a battle counts from the
    // next call.
    bool IsDirectAim() const override;
    float GetAimSensitivity() const override;
    double GetBattleTime() const override;
    fpVector2 GetPointerWorld(const UserInput& input) const override;
    bool CanMouseAim(const UserInput& input) const override;
    bool IsMouseAimControl() const override;
    fpRect GetViewRect() const override;
    void MoveCamera(const fpVector2& delta) override;
    void TriggerCurrentAction(Actor& unit) override;

private:
    // Not owned: all three must outlive this object, and none may be null, since the methods use
    // them without a check.
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
};

} // namespace qrn
