#pragma once
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/ItemDefinition.h"

namespace qrn {

// A carried item that changes its bearer's actions and statistics.
class UtilityDefinition : public ItemDefinition, public DefinitionLookup<UtilityDefinition>
{
public:
    ActionChangeSet ActionChanges;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(UtilityDefinition);

} // namespace qrn
