#pragma once
// The texts the support actions show: localized refusals and the healed amount.
#include <cstdint>
#include <string>

namespace qrn {

class Actor;
class SupportActionPort;

// The localized text of the key; empty without a text for it.
std::string SupportRefusalText(const char* key);

// The floating text's style and body for a healed amount.
inline constexpr const char* kHealTextStyle = "modifier_positive";
std::string HealText(std::int32_t amount);

// Heals the unit by up to `amount`, never past its definition's hit points; shows the healed amount
// and spawns the effect. The amount healed.
std::int32_t HealUnit(Actor& unit, std::int32_t amount, const std::string& effect, const std::string& bone,
                      SupportActionPort* support);

// The hit points the unit lacks against its definition; never below 0.
std::int32_t MissingHitPoints(const Actor& unit);

} // namespace qrn
