#pragma once
// What the loadout and inventory menus ask of the roster: which owned item is a weapon or a
// utility, and whether the crew on the menu's rows leaves a fitting weapon or a utility unused.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Persistence/CrewInventory.h"

namespace qrn {

class ActorDefinition;

// The words of a loadout row after its crew id.
enum CrewLoadoutWord : int32_t
{
    kLoadoutWeapon = 0,
    kLoadoutUtility1 = 1,
    kLoadoutUtility2 = 2,
    kLoadoutHat = 3,
};

// False when the item table does not hold the id; else whether its name is such a definition.
bool ItemIdIsWeapon(const CrewInventory& roster, uint32_t id);
bool ItemIdIsUtility(const CrewInventory& roster, uint32_t id);

// rowCrew: the crew id each menu row shows (0 for none). True when an owned weapon of a class the
// composed definition can use is carried by none of the rows' crew.
bool HasUnusedWeaponFor(const CrewInventory& roster, const std::vector<uint32_t>& rowCrew,
                        const ActorDefinition& composed);
// True when an owned utility sits in neither utility slot of any row's crew member.
bool HasUnusedUtility(const CrewInventory& roster, const std::vector<uint32_t>& rowCrew);

// The crew member's effective definition for the player with what the roster has them carry, at
// that difficulty; null when the name is no actor.
std::shared_ptr<ActorDefinition> ComposeCrewMember(const CrewInventory& roster, const std::string& difficulty,
                                                   const std::string& name);

// The loadout row of that crew member, found by its name; null when there is none.
CrewLoadout* FindCrewLoadout(CrewInventory& roster, uint32_t crewId);
const CrewLoadout* FindCrewLoadout(const CrewInventory& roster, uint32_t crewId);

} // namespace qrn
