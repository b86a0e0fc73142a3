/*
 * Loads a gameplay tip from its XML element through a single field table.
 */
#include "Game/Definitions/Base/TipDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TipDefinition)

namespace {

// RequiresCharacter supplies both the character's name and the minimum level; RequiredLevel stays
// 0 unless MinLevel is read.
const FieldRow<TipDefinition> kFields[] = {
    Field<&TipDefinition::TipName>("Name").NonEmpty(),
    Field<&TipDefinition::Priority>("Priority"),
    Field<&TipDefinition::StartEncounter>("Available", "StartEncounter"),
    Field<&TipDefinition::RequiredCharacter>("RequiresCharacter", "Name"),
    Field<&TipDefinition::RequiredLevel>("RequiresCharacter", "MinLevel"),
    Field<&TipDefinition::Disabled>("Disabled"),
};

} // namespace

void TipDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
