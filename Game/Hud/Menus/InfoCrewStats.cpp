/*
 * Gathers one crew member's figures for display. The composed actor definition gives the starting
 * values, the weapon and then the utilities are added on top, and the experience record supplies
 * points, level and next threshold. Base and extra damage are summed separately, for ranged and
 * for melee, so the additions must follow the assignments from the composed definition.
 */
#include "Game/Hud/Menus/InfoCrewStats.h"

#include <memory>

#include "Game/Battle/ExperienceSimulator.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

namespace {

const DamageInfo* FindDamage(const DamageMap& damage, const mapped_const_string_ref& key)
{
    const auto found = damage.find(key);
    return found != damage.end() ? &found->second : nullptr;
}

// The weapon in the member's loadout row, else the one their actor carries by default.
std::string WeaponOf(const CrewInventory& roster, const CrewLoadout* entry, const std::string& name)
{
    if (entry != nullptr) {
        const std::string& carried = roster.ItemTable.GetName(entry->Values[kLoadoutWeapon]);
        if (!carried.empty())
            return carried;
    }
    const ActorDefinition* actor = ActorDefinition::Find(name);
    return actor != nullptr ? std::string(actor->Weapon.c_str()) : std::string();
}

// Both slots are added in turn, so the same utility carried twice counts twice. Ranged extra takes
// in the critical amount while melee extra does not: a ranged change of amount 2, extra 1 and
// critical 3 adds 2 to the base and 4 to the extra.
void AddUtilities(const CrewInventory& roster, const CrewLoadout& entry, CrewStats& stats)
{
    for (const int32_t word : {kLoadoutUtility1, kLoadoutUtility2}) {
        const std::string& carried = roster.ItemTable.GetName(entry.Values[word]);
        const UtilityDefinition* utility = carried.empty() ? nullptr : UtilityDefinition::Find(carried);
        if (utility == nullptr)
            continue;
        if (const DamageInfo* ranged = FindDamage(utility->ActionChanges.Damage, DefaultDamageKey())) {
            stats.rangedBase += ranged->Amount;
            stats.rangedExtra += ranged->AmountExtra + ranged->CritAmount;
        }
        if (const DamageInfo* melee = FindDamage(utility->ActionChanges.Damage, MeleeDamageKey())) {
            stats.meleeBase += melee->Amount;
            stats.meleeExtra += melee->AmountExtra;
        }
    }
}

void AddExperience(const ExperienceState& record, CrewStats& stats)
{
    const std::string category = kUpgradesCategory;
    stats.points = ExperienceState::GetExperience(record, category);
    stats.level = ExperienceState::GetLevelFor(record, category, stats.points);
    const ExperienceDefinition* thresholds = ExperienceDefinition::Find(category);
    // For amounts {0, 100, 300}, level 1 gives index 2 and a next threshold of 300; level 2 gives
    // index 3, past the end, and so 0. The test for a negative level is needed because -1 would
    // wrap round to index 0 and pass the size check.
    const auto next = static_cast<size_t>(stats.level) + 1;
    stats.nextThreshold =
        thresholds != nullptr && stats.level >= 0 && next < thresholds->Amounts.size() ? thresholds->Amounts[next] : 0;
    // Points stay capped at the last level's threshold; older records may hold more.
    stats.atMaximum = stats.points >= ExperienceState::GetMaxExperience(record, category);
}

} // namespace

std::optional<CrewStats> ComposeCrewStats(const Persistent& campaign, const std::string& name,
                                          const ExperienceState& record)
{
    const CrewInventory& roster = campaign.Inventory;
    const std::shared_ptr<ActorDefinition> composed = ComposeCrewMember(roster, campaign.Summary.DifficultyName, name);
    if (composed == nullptr)
        return std::nullopt;
    CrewStats stats;
    stats.hitPoints = composed->HitPoints;
    // Adding a half before the cast rounds to the nearest whole number: 4.6 becomes 5 and 4.4
    // becomes 4.
    stats.movement = static_cast<int32_t>(composed->WalkDistance + 0.5f);
    const DamageInfo& ranged = composed->DefaultDamage();
    stats.rangedBase = ranged.Amount;
    stats.rangedExtra = ranged.AmountExtra;
    const DamageInfo& melee = composed->MeleeDamage();
    stats.meleeBase = melee.Amount;
    stats.meleeExtra = melee.AmountExtra;

    // Null when the member has no loadout row: the weapon then comes from the actor's default and
    // no utilities are added.
    const CrewLoadout* entry = roster.Rows.Find(name);
    if (const WeaponDefinition* weapon = WeaponDefinition::Find(WeaponOf(roster, entry, name))) {
        stats.rangedBase += weapon->Damage.Amount;
        stats.rangedExtra += weapon->Damage.AmountExtra + weapon->Damage.CritAmount;
    }
    if (entry != nullptr)
        AddUtilities(roster, *entry, stats);

    // Without a persona the class key keeps its initial value.
    if (record.Persona != nullptr)
        stats.classKey = record.Persona->LocalizedClassId.c_str();
    AddExperience(record, stats);
    return stats;
}

} // namespace qrn
