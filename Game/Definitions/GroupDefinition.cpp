/*
 * Adds the names under Entries to the group, first emptying it if Inherit is false.
 */
#include "Game/Definitions/GroupDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(GroupDefinition)

void GroupDefinition::Read(pugi::xml_node element)
{
    XmlReadNameList(element, "Entries", "Entry", Entries);
}

} // namespace qrn
