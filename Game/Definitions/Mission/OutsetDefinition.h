#pragma once
// The starting state of a new campaign.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct OutsetCrewMember
{
    mapped_const_string_ref Name;
    mapped_const_string_ref Weapon;
    mapped_const_string_ref Utility1;
    mapped_const_string_ref Utility2;
    std::unordered_map<mapped_const_string_ref, int32_t> Levels; // level per category type
};

struct OutsetEncounter
{
    mapped_const_string_ref Name;
    int32_t Reputation = 0;
};

class OutsetDefinition : public DefinitionBase_AutoDecl<OutsetDefinition>
{
public:
    int32_t Money = 0;
    int32_t InventorySize = 0;
    std::vector<OutsetCrewMember> Crew;
    std::vector<mapped_const_string_ref> Items;
    std::vector<mapped_const_string_ref> Hats;
    std::vector<mapped_const_string_ref> CompletedQuests;
    std::vector<OutsetEncounter> CompletedEncounters;
    mapped_const_string_ref Territory;
    mapped_const_string_ref SpaceMapPosition;

    // A crew level that is not a whole integer throws "bad cast".
    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(OutsetDefinition);

} // namespace qrn
