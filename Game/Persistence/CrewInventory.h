#pragma once
// The crew, hats and items the player owns, named by small ids shared across
// three tables, and one loadout row per crew member.
#include <cstdint>
#include <vector>

#include "Game/Definitions/Base/NameIdTable.h"
#include "Game/Definitions/Base/NamedValueList.h"

namespace qrn {

class InputArchive;
class OutputArchive;

// A loadout row: crew id, then the weapon, utility 1, utility 2 and hat ids
// (0 for an empty slot).
using CrewLoadout = NamedValue;

class CrewInventory
{
public:
    CrewInventory();
    // The tables point at this inventory's counter, so it stays in place.
    CrewInventory(const CrewInventory&) = delete;
    CrewInventory& operator=(const CrewInventory&) = delete;

    void Write(OutputArchive& archive) const;
    // "Invalid version", "Duplicate value in set" and the archive's own texts.
    void Read(InputArchive& archive);

    uint32_t NextId = 0;
    NameIdTable CrewTable;
    NameIdTable HatTable;
    NameIdTable ItemTable;
    NamedValueList Rows;
    std::vector<uint32_t> Party;
    std::vector<uint32_t> CrewOrder;
};

// Clears the id from every slot of every row, then erases the first entry
// with it from the item, else the hat, else the crew table; the name and id
// sets keep it.
void RemoveItemId(CrewInventory& inventory, uint32_t id);

// A party chosen from the selection's slots (0 for an empty one): the party is
// the filled slots in order; the crew order lists them first, then its earlier
// entries, each id once, zeros dropped.
void SelectParty(CrewInventory& inventory, const std::vector<uint32_t>& slots);

} // namespace qrn
