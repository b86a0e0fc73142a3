/*
 * Reads a group's actor names from the Entry items under its Entries element, using a one-row
 * field table.
 */
#include "Game/Definitions/Battle/GroupDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(GroupDefinition)

namespace {

const FieldRow<GroupDefinition> kFields[] = {
    List<&GroupDefinition::Entries>("Entries", "Entry"),
};

} // namespace

void GroupDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
