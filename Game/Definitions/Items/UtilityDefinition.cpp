/*
 * Loads a utility item: base item fields first, then action changes from the same element.
 */
#include "Game/Definitions/Items/UtilityDefinition.h"

#include <pugixml.hpp>

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(UtilityDefinition)

void UtilityDefinition::Read(pugi::xml_node element)
{
    ItemDefinition::Read(element);
    ActionChange::ReadList(element, ActionChanges);
}

} // namespace qrn
