#include "Game/Definitions/Mission/TerritoryDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TerritoryDefinition)

namespace {

const FieldRow<TerritoryDefinition> kFields[] = {
    Field<&TerritoryDefinition::Map>("Map"),
    Field<&TerritoryDefinition::LocalizedNameId>("LocalizedNameId"),
    Field<&TerritoryDefinition::StartNode>("StartNode"),
    Field<&TerritoryDefinition::Music>("Music"),
};

} // namespace

void TerritoryDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
