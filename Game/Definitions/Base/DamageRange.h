#pragma once
// Adding damage modifiers onto an attack's damage record.
#include <cstdint>

namespace qrn {

struct DamageInfo;

class DamageRange
{
public:
    // Adds the modifier's amounts, its multiplier's share of the base amounts (rounded half away
    // from zero), radius and crit values, and its on-hit entries; the accumulator's multiplier,
    // type names and display switches stay.
    static void AddModifier(const DamageInfo& modifier, DamageInfo& accumulator, std::int32_t baseAmount,
                            std::int32_t baseAmountExtra);
};

} // namespace qrn
