/*
 * Answers the menus' questions by going from ids to names and from names to definitions. An item's
 * kind is stored nowhere in the roster: an item is a weapon or a utility when a definition of that
 * kind exists under its name. The unused checks walk the owned items and, for each candidate,
 * search the loadouts of the crew on the menu's rows, so gear carried by someone outside those
 * rows counts as unused. Nothing here changes the roster, though one lookup hands out a row that
 * the caller may edit.
 */
#include "Game/Persistence/CrewLoadoutQueries.h"

#include <algorithm>
#include <string>

#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/CharacterBuild.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"

namespace qrn {

namespace {

const std::string& ItemName(const CrewInventory& roster, uint32_t id)
{
    return roster.ItemTable.GetName(id);
}

// Whether any row's crew member carries the id in one of the given words.
bool CarriedByRows(const CrewInventory& roster, const std::vector<uint32_t>& rowCrew, uint32_t id,
                   std::initializer_list<int32_t> words)
{
    for (uint32_t crew : rowCrew) {
        if (crew == 0)
            continue;
        const CrewLoadout* entry = FindCrewLoadout(roster, crew);
        // A crew member without a loadout row carries nothing, so the search goes on with the next
        // one.
        if (entry == nullptr)
            continue;
        for (int32_t word : words)
            if (entry->Values[word] == id)
                return true;
    }
    return false;
}

} // namespace

bool ItemIdIsWeapon(const CrewInventory& roster, uint32_t id)
{
    // Id 0 marks an empty slot and is turned down first; the name is looked up only once the table
    // is known to hold the id.
    return id != 0 && roster.ItemTable.ContainsId(id) && WeaponDefinition::Find(ItemName(roster, id)) != nullptr;
}

bool ItemIdIsUtility(const CrewInventory& roster, uint32_t id)
{
    return id != 0 && roster.ItemTable.ContainsId(id) && UtilityDefinition::Find(ItemName(roster, id)) != nullptr;
}

bool HasUnusedWeaponFor(const CrewInventory& roster, const std::vector<uint32_t>& rowCrew,
                        const ActorDefinition& composed)
{
    for (const NameIdTable::Entry& item : roster.ItemTable.Entries) {
        const WeaponDefinition* weapon = WeaponDefinition::Find(item.Name);
        // A weapon without a class can't be matched to a crew member, so it never counts as
        // unused.
        if (weapon == nullptr || weapon->WeaponClass.empty())
            continue;
        const bool fits = std::find(composed.WeaponClasses.begin(), composed.WeaponClasses.end(),
                                    weapon->WeaponClass) != composed.WeaponClasses.end();
        if (fits && !CarriedByRows(roster, rowCrew, item.Id, {kLoadoutWeapon}))
            return true;
    }
    return false;
}

bool HasUnusedUtility(const CrewInventory& roster, const std::vector<uint32_t>& rowCrew)
{
    for (const NameIdTable::Entry& item : roster.ItemTable.Entries) {
        if (UtilityDefinition::Find(item.Name) == nullptr)
            continue;
        // Both utility slots are searched, since the same utility may sit in either; unlike
        // weapons, no fit with the crew member is asked for.
        if (!CarriedByRows(roster, rowCrew, item.Id, {kLoadoutUtility1, kLoadoutUtility2}))
            return true;
    }
    return false;
}

std::shared_ptr<ActorDefinition> ComposeCrewMember(const CrewInventory& roster, const std::string& difficulty,
                                                   const std::string& name)
{
    CharacterBuildRequest request;
    request.CharacterName = name;
    // The request points into the roster instead of copying it, so the roster must stay alive and
    // unchanged while the definition is composed.
    request.Roster.Records = &roster.Rows;
    request.Roster.UtilityNames = &roster.ItemTable;
    request.DifficultyName = difficulty;
    request.ForPlayer = true;
    StatSourceList sources;
    return ComposeCharacterDefinition(request, sources);
}

CrewLoadout* FindCrewLoadout(CrewInventory& roster, uint32_t crewId)
{
    // Rows are searched by name, so the id is first turned into one through the crew table; an
    // empty name ends the search with null.
    const std::string& name = roster.CrewTable.GetName(crewId);
    return name.empty() ? nullptr : roster.Rows.Find(name);
}

const CrewLoadout* FindCrewLoadout(const CrewInventory& roster, uint32_t crewId)
{
    const std::string& name = roster.CrewTable.GetName(crewId);
    return name.empty() ? nullptr : roster.Rows.Find(name);
}

} // namespace qrn
