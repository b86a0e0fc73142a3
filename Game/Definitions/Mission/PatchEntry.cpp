/*
 * Appends a default entry for each Entry child and then fills it in place from the child's
 * attributes, so an Entry with no attributes still adds an item, with Min and Max at 0.
 */
#include "Game/Definitions/Mission/PatchEntry.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

namespace {

const FieldRow<PatchEntry> kFields[] = {
    Field<&PatchEntry::Name>(nullptr, "Name"),         Field<&PatchEntry::Preplaced>(nullptr, "Preplaced"),
    Field<&PatchEntry::Priority>(nullptr, "Priority"), Field<&PatchEntry::Min>(nullptr, "Min"),
    Field<&PatchEntry::Max>(nullptr, "Max"),
};

} // namespace

void PatchEntry::ReadList(const pugi::xml_node& element, std::vector<PatchEntry>& list)
{
    for (const pugi::xml_node child : element.children("Entry"))
        ReadFields(child, list.emplace_back(), kFields);
}

} // namespace qrn
