#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Base/DamageInfo.h"

namespace pugi {
class xml_node;
}

namespace qrn {

// Damage records by attack kind: "Default" (shooting) and "Melee".
using DamageMap = std::unordered_map<mapped_const_string_ref, DamageInfo, StringRefsHash>;

struct ActionChangeSet;

// The change one stat source makes to one action, found by the action's name.
struct ActionChange
{
    int32_t Cooldown = 0;
    int32_t UsesPerMission = 0;
    DamageInfo Damage;
    mapped_const_string_ref LocalizedDescId;

    // Reads the set that a perk, utility or modifier element carries.
    static void ReadList(pugi::xml_node element, ActionChangeSet& set);
};

// What a perk, utility item or modifier changes about a unit's actions.
struct ActionChangeSet
{
    std::vector<mapped_const_string_ref> Actions;
    std::vector<mapped_const_string_ref> WeaponClasses;
    DamageMap Damage;
    PropertyMap Properties;
    std::unordered_map<mapped_const_string_ref, ActionChange, StringRefsHash> ActionChanges;
};

// The interned attack-kind keys of damage maps.
mapped_const_string_ref DefaultDamageKey();
mapped_const_string_ref MeleeDamageKey();

} // namespace qrn
