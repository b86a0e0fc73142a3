#pragma once
// The shooting action and its charged-beam form: the unit raises its weapon, the player aims it
// with the pointer, a stick or the up and down inputs (an AI unit through its chosen order), and
// each confirmed shot fires through the aim member, in bursts, with ammunition per selection and
// weapons that charge first.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/MovingAverage.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/World/Entity.h"

namespace qrn {

class FireActionPort;
class Random;
class WeaponDefinition;

// The shots of one burst: the product of the three factors, taken in 64 bits (they come from
// data) and kept within 1 .. kMaxBurstShots.
inline constexpr std::int64_t kMaxBurstShots = 64;
std::int32_t GetBurstSize(std::int32_t unitShots, std::int32_t weaponShots, std::int32_t actionShots);

// The aim angles of a burst of n shots from the shown angle a: per group of m = n / groups shots,
// a symmetric spread alternating between lo and hi (growing every second shot), or a walk adding a
// draw in [lo, hi] per shot.
std::vector<float> GenerateBurstAngles(std::int32_t shots, std::int32_t groups, float shownAngle, float lo, float hi,
                                       bool symmetric, Random& random);

class ActionFreeFire : public Action
{
public:
    // The aim never leaves this range of front angles (radians).
    static constexpr float kMaxAimAngle = 1.5697963f;
    // A fire request waits this long (seconds) for the aim pose.
    static constexpr float kFireRequestSeconds = 0.5f;
    // The aim point of a fresh selection lies this far along the aim (world units).
    static constexpr float kAimPointUnits = 500.0f;
    // A "Charge" weapon holds this long (seconds) after it starts charging.
    static constexpr float kChargeHoldSeconds = 0.8f;
    // An enemy whose animation never reaches its aim pose fires after this long (seconds)
    // anyway, so the enemy turn cannot hang on it.
    static constexpr float kAiPoseWaitLimitSeconds = 3.0f;

    explicit ActionFreeFire(std::shared_ptr<const ActionDefinition> definition);

    bool CanPerform(const ActionContext& context) override;
    void OnSelected(ActionStep& step) override;
    bool HandleInput(UserInput& input, ActionStep& step) override;
    void Confirm(ActionStep& step) override;
    void Trigger(ActionStep& step) override;
    void UpdateSelected(float dt, ActionStep& step) override;
    void UpdatePerform(float dt, ActionStep& step) override;
    void OnDeselected(ActionStep& step) override;
    // The damage one shot deals: the definition's "Damage".
    virtual DamageInfo GetDamage(ActionStep& step);

    std::string weaponName;
    float fireTimer = std::numeric_limits<float>::infinity();
    bool poseWait = false;
    // How long the current wait for the aim pose has lasted (seconds).
    float poseWaitSeconds = 0.0f;
    bool refire = false;
    float aimNudge = 0.0f;
    fpVector2 stick;
    fpVector2 edgePan;
    MovingAverage angleHistory{10};
    float shotInterval = 0.0f;
    std::int32_t shotsLeft = 0;
    float nextShotAngle = 0.0f;
    float sweepSpeed = 0.0f;
    std::uint32_t shotIndex = 0;
    std::vector<float> shotAngles;
    float aimSensitivity = 0.0f;
    std::string muzzleEffectName;
    Entity::ID muzzleEffectId;

protected:
    bool CanPerformBase(const ActionContext& context) { return Action::CanPerform(context); }

private:
    // The shots and seconds between them of a burst, and the action's own factor in it.
    void PrepareBurst(const Actor& unit, const WeaponDefinition& weapon, FireActionPort& port);
    void PrepareNextBurstShot(float shownAngle);
    void Shoot(Actor& unit, FireActionPort& port, ActionStep& step, bool skipAnimation);
    void SteerByStick(Actor& unit, float dt);
    void SteerByKeys(Actor& unit, FireActionPort& port, float dt);
    float GetBurstInterval(const Actor& unit, const WeaponDefinition& weapon) const;

    std::int32_t burstGroups_ = 1;
};

class ActionChargeBeam : public ActionFreeFire
{
public:
    explicit ActionChargeBeam(std::shared_ptr<const ActionDefinition> definition);

    bool CanPerform(const ActionContext& context) override;
    void OnSelected(ActionStep& step) override;
    DamageInfo GetDamage(ActionStep& step) override;

    DamageInfo chargeDamage;
    std::vector<std::string> chargeWeapons;

private:
    // The unit's charges; a charge count the list covers picks the weapon.
    std::int32_t TakeCharges(const Actor& unit, const FireActionPort* port);
};

} // namespace qrn
