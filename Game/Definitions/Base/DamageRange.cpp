/*
 * Folds one damage modifier into an accumulated record, adding amounts and multiplying factors.
 */
#include "Game/Definitions/Base/DamageRange.h"

#include <cmath>

#include "Game/Definitions/Base/DamageInfo.h"

namespace qrn {

namespace {

std::int32_t RoundHalfAway(float x)
{
    return static_cast<std::int32_t>(x > 0.0f ? std::floor(x + 0.5f) : std::ceil(x - 0.5f));
}

} // namespace

void DamageRange::AddModifier(const DamageInfo& modifier, DamageInfo& accumulator, std::int32_t baseAmount,
                              std::int32_t baseAmountExtra)
{
    // The share applies to the base, so modifiers don't compound: two multipliers of 1.5 on base
    // 10 add 5 each.
    const float share = modifier.DamageMultiplier - 1.0f;
    accumulator.Amount += modifier.Amount;
    accumulator.AmountExtra += modifier.AmountExtra;
    accumulator.Amount += RoundHalfAway(share * static_cast<float>(baseAmount));
    accumulator.AmountExtra += RoundHalfAway(share * static_cast<float>(baseAmountExtra));
    accumulator.DamageRadius += modifier.DamageRadius;
    accumulator.CanCrit = accumulator.CanCrit && modifier.CanCrit;
    // These are chances of a normal hit, so 0.9 and 0.8 give 0.72, a 28% critical chance.
    accumulator.CritFactor *= modifier.CritFactor;
    accumulator.CritAmount += modifier.CritAmount;
    accumulator.ModifierFactor *= modifier.ModifierFactor;
    // The two records must be distinct, as a vector can't insert its own range.
    accumulator.OnHit.insert(accumulator.OnHit.end(), modifier.OnHit.begin(), modifier.OnHit.end());
}

} // namespace qrn
