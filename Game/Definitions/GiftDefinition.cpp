/*
 * Reads a gift's two optional values from child element text; an absent child leaves its member
 * unchanged.
 */
#include "Game/Definitions/GiftDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(GiftDefinition)

void GiftDefinition::Read(pugi::xml_node element)
{
    ReadField(element, "AdditiveOutset", nullptr, AdditiveOutset);
    ReadField(element, "RequiredSetting", nullptr, RequiredSetting);
}

} // namespace qrn
