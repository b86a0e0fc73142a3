#pragma once
// A region of the space map: its node graph, its name and the music the battles there play when
// no encounter asks for other music.
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class TerritoryDefinition : public DefinitionBase_AutoDecl<TerritoryDefinition>,
                            public DefinitionLookup<TerritoryDefinition>
{
public:
    mapped_const_string_ref Map;
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref StartNode;
    mapped_const_string_ref Music;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(TerritoryDefinition);

} // namespace qrn
