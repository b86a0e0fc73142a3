/*
 * Fills a gift from its XML element through a field table that pairs each member with the name it
 * is read from.
 */
#include "Game/Definitions/Battle/GiftDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(GiftDefinition)

namespace {

const FieldRow<GiftDefinition> kFields[] = {
    Field<&GiftDefinition::AdditiveOutset>("AdditiveOutset"),
    Field<&GiftDefinition::RequiredSetting>("RequiredSetting"),
};

} // namespace

void GiftDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
