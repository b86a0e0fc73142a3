#pragma once
// A region of the space map: its node graph, its name, the music the battles there play when no
// encounter asks for other music, and the exits that lead out of it.
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A node that leads out of its territory, and where the ship arrives.
struct ExitDestination
{
    std::string FromNode;
    std::string ToNode;
    std::string ToTerritory;
    // Offers a new campaign instead of another territory.
    bool ResetProgress = false;
};

class TerritoryDefinition : public DefinitionBase_AutoDecl<TerritoryDefinition>,
                            public DefinitionLookup<TerritoryDefinition>
{
public:
    mapped_const_string_ref Map;
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref StartNode;
    mapped_const_string_ref Backdrop;
    mapped_const_string_ref Music;
    mapped_const_string_ref StartCutscene;
    mapped_const_string_ref ReputationAchievementCounter;
    // A present "ExitDestinations" replaces the template's list.
    std::vector<ExitDestination> ExitDestinations;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(TerritoryDefinition);

} // namespace qrn
