#pragma once
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/ItemDefinition.h"

namespace qrn {

// An item that is only owned and sold; it adds nothing to the base.
class TreasureDefinition : public ItemDefinition, public DefinitionLookup<TreasureDefinition>
{};

QRN_DECLARE_DEFINITION_TABLE(TreasureDefinition);

} // namespace qrn
