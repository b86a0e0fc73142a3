#pragma once
// The damage record of every attack, read from Damage, ShootDamage and
// MeleeDamage elements.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"

namespace pugi {
class xml_node;
}

namespace qrn {

struct OnHitModifier
{
    mapped_const_string_ref ApplyModifier;
    float ApplyModifierChance = 1.0f;
};

struct DamageInfo
{
    int32_t Amount = 0;
    int32_t AmountExtra = 0;
    float DamageMultiplier = 1.0f;
    mapped_const_string_ref DamageType;
    mapped_const_string_ref DamageMaterialType;
    float DamageRadius = 0.0f;
    bool DamageRadiusFalloff = true;
    bool CanDirectKill = false;
    bool CanCrit = true;
    // Chance that a hit is NOT critical: 1 means no critical hits.
    float CritFactor = 1.0f;
    int32_t CritAmount = 0;
    float ModifierFactor = 1.0f;
    bool DisplaySeparately = true;
    std::vector<OnHitModifier> OnHit;

    // Reads the element onto the record; absent children keep their values and
    // OnHit entries are appended.
    static void Read(const pugi::xml_node& element, DamageInfo& record);
};

} // namespace qrn
