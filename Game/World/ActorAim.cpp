// The unit's aim geometry, its attack damage and its AI definition.
#include <algorithm>
#include <cmath>

#include "Game/Definitions/Base/DamageRange.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

constexpr float kHalfPi = kPi / 2.0f;
constexpr float kThreeHalfPi = 4.712389f;
// Where a corrected aim angle stops short of a vertical, on the side it came from.
constexpr float kBelowHalfPi = 1.5707864f;
constexpr float kAboveHalfPi = 1.5708064f;
constexpr float kBelowThreeHalfPi = 4.712379f;
constexpr float kAboveThreeHalfPi = 4.712399f;
// The rate is the angle left times this gain, held between the two limits below: 0.5 rad left
// turns at 5 rad/s, 0.1 rad at 2 and 1.5 rad at 8.
constexpr float kTurnGainPerSecond = 10.0f;
constexpr float kMinTurnRadiansPerSecond = 2.0f;
constexpr float kMaxTurnRadiansPerSecond = 8.0f;

} // namespace

const AIDefinition& Actor::GetAIDefinition() const
{
    const mapped_const_string_ref name = GetActorDefinition().AI;
    // An empty name skips the lookup, and a name the table lacks also ends at the default.
    const AIDefinition* definition = name != "" ? TableOf<AIDefinition>().Find(name.str()) : nullptr;
    return definition != nullptr ? *definition : AIDefinition::Default();
}

float Actor::GetFacingAimAngle(float angle) const
{
    if (direction.x < 0.0f && GetActorDefinition().DirectionMode == DirectionMode::FlipX)
        angle = kPi - angle;
    return WrapAngle(angle);
}

fpVector2 Actor::GetMuzzlePosition() const
{
    // The sampled offset counts from the pivot, which lies `pivotHeight` toward smaller y from the
    // unit's position.
    const AimSample offset = AimTable::Sample(aimTable, GetFacingAimAngle(aimAngle));
    const fpVector2 position = GetPosition();
    return {position.x + offset.x, position.y + offset.y - aimTable.pivotHeight};
}

float Actor::GetAimAngleThroughPoint(const fpVector2& point, const fpVector2& unitPosition, const AimTable& table)
{
    const fpVector2 pivot{unitPosition.x, unitPosition.y - table.pivotHeight};
    const fpVector2 v{point.x - pivot.x, point.y - pivot.y};
    const float distance = std::sqrt(v.x * v.x + v.y * v.y);
    const fpVector2 n = distance > 0.0f ? fpVector2{v.x / distance, v.y / distance} : fpVector2{0.0f, 0.0f};
    const float direct = WrapAngle(std::atan2(v.y, v.x));
    const AimSample offset = AimTable::Sample(table, direct);
    const fpVector2 muzzle{unitPosition.x + offset.x, unitPosition.y + offset.y - table.pivotHeight};
    // The cross product measures how far the muzzle sits beside the pivot-to-point line. With the
    // pivot at (0, 0), the point at (100, 0) and the muzzle at (10, 5) it is -5, so the aim turns
    // by atan(-0.05), about -0.05 rad. The muzzle is sampled once, at the direct angle.
    const float correction =
        distance != 0.0f ? std::atan((n.x * (point.y - muzzle.y) - n.y * (point.x - muzzle.x)) / distance) : 0.0f;
    float a = direct + correction;
    if (a > kHalfPi && direct < kHalfPi)
        a = kBelowHalfPi;
    else if (a < kHalfPi && direct > kHalfPi)
        a = kAboveHalfPi;
    if (a > kThreeHalfPi && direct < kThreeHalfPi)
        a = kBelowThreeHalfPi;
    else if (a < kThreeHalfPi && direct > kThreeHalfPi)
        a = kAboveThreeHalfPi;
    // Not wrapped again: a direct angle near 0 with a negative correction comes back slightly
    // below 0.
    return a;
}

bool Actor::TurnAimToward(float dt)
{
    const float barrier = GetActorDefinition().AngleBarrier;
    float d = 0.0f;
    if (std::isinf(barrier)) {
        d = AngleDifference(aimAngle, targetAimAngle);
    } else {
        // Measured from the barrier, so the turn never passes through it.
        const float facing = WrapAngle(std::atan2(direction.y, direction.x));
        const float from = barrier * kPi / 180.0f + facing;
        // Both angles are measured from the barrier in [0, 2pi), so their difference can't cross
        // it. With the barrier at pi/2, going from 0 to pi gives pi/2 - 3pi/2 = -pi, the way round
        // through -pi/2.
        d = WrapAngle(targetAimAngle - from) - WrapAngle(aimAngle - from);
    }
    const float rate =
        std::clamp(std::fabs(d) * kTurnGainPerSecond, kMinTurnRadiansPerSecond, kMaxTurnRadiansPerSecond);
    const float step = dt * rate;
    // Snapping to the target prevents overshoot and drops whole turns gathered on the way. The
    // test is strict, so a `dt` of 0 returns false even on target.
    if (step > std::fabs(d)) {
        aimAngle = targetAimAngle;
        return true;
    }
    aimAngle += std::copysign(step, d);
    return false;
}

std::pair<float, float> Actor::SplitAimAngle(float angle, const Actor& unit)
{
    const float b = WrapAngle(angle);
    const float facing = unit.direction.x < 0.0f ? -1.0f : 1.0f;
    if (unit.GetActorDefinition().RotateBone != "")
        return {b, facing};
    if (b > kThreeHalfPi)
        return {b - 2.0f * kPi, 1.0f};
    // Backward angles are mirrored to the front: 3pi/4 becomes pi/4 facing left. Both verticals
    // land here, so pi/2 and 3pi/2 also face left.
    if (b >= kHalfPi)
        return {kPi - b, -1.0f};
    return {b, 1.0f};
}

DamageInfo Actor::GetAttackDamage(std::string_view attackName) const
{
    const ActorDefinition& definition = GetActorDefinition();
    const auto found =
        definition.Damage.find(mapped_const_string_ref::InternRange(attackName.data(), attackName.size()));
    // Even "Default" needs an entry here; without one the weapon's damage is not consulted.
    if (found == definition.Damage.end())
        return DamageInfo();
    if (attackName == "Default") {
        const WeaponDefinition* weapon = GetWeaponDefinition();
        DamageInfo damage = weapon != nullptr ? weapon->Damage : found->second;
        if (definition.WeaponDamageOverrideValue > 0)
            damage.Amount = definition.WeaponDamageOverrideValue;
        return damage;
    }
    DamageInfo damage = found->second;
    // Applies to every attack name except "Default", and replaces only `Amount`; the record's
    // other fields stay.
    if (definition.MeleeDamageOverrideValue > 0)
        damage.Amount = definition.MeleeDamageOverrideValue;
    return damage;
}

bool Actor::AppliesDamageBonuses() const
{
    // An overriding weapon suppresses the bonuses unless the unit has a secondary weapon or the
    // current action asks for them.
    return weaponOverride == "" || GetActorDefinition().WeaponSecondary != "" ||
           (currentAction != nullptr && currentAction->GetDefinition().ApplyDamageBonuses);
}

DamageInfo Actor::GetModifiedAttackDamage(std::string_view attackName) const
{
    DamageInfo damage = GetAttackDamage(attackName);
    const std::vector<DamageInfo>* modifiers = attackName == "Default" ? &bonusDamageDefault
                                               : attackName == "Melee" ? &bonusDamageMelee
                                                                       : nullptr;
    if (modifiers == nullptr || !AppliesDamageBonuses())
        return damage;
    // Taken before the loop, so each modifier gets the unmodified amounts however many were added
    // before it.
    const std::int32_t baseAmount = damage.Amount;
    const std::int32_t baseAmountExtra = damage.AmountExtra;
    for (const DamageInfo& modifier : *modifiers)
        DamageRange::AddModifier(modifier, damage, baseAmount, baseAmountExtra);
    return damage;
}

} // namespace qrn
