/*
 * Loads a loot package from its XML element: the base item's fields first, then the package's own
 * rows, then two lists of weighted table choices. Both lists pass through one helper, which turns
 * each Tables child into a group and each Table child of that into an entry, keeping document
 * order.
 */
#include "Game/Definitions/Items/LootDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(LootDefinition)

namespace {

using L = LootDefinition;

const FieldRow<L> kFields[] = {
    Field<&L::Money>("Money"),         Field<&L::Crew>("Crew"),
    Field<&L::Quest>("Quest"),         Field<&L::InventorySlots>("InventorySlots"),
    Field<&L::Container>("Container"),
};

const FieldRow<LootContentEntry> kEntryFields[] = {
    Field<&LootContentEntry::Name>(nullptr, "Name").Required(),
    Field<&LootContentEntry::Weight>(nullptr, "Weight"),
    Field<&LootContentEntry::TierBias>(nullptr, "TierBias"),
    Field<&LootContentEntry::TierMinRange>(nullptr, "TierMinRange"),
    Field<&LootContentEntry::TierMaxRange>(nullptr, "TierMaxRange"),
};

// An absent content element keeps the list; a present one replaces it.
void ReadContent(pugi::xml_node element, const char* name, std::vector<LootContentGroup>& content)
{
    pugi::xml_node list = element.child(name);
    if (!list)
        return;
    // Clearing only after the early return separates two cases: an element without Tables children
    // leaves the list empty, while a missing element leaves earlier groups in place.
    content.clear();
    for (pugi::xml_node tables : list.children("Tables")) {
        LootContentGroup& group = content.emplace_back();
        for (pugi::xml_node table : tables.children("Table"))
            ReadFields(table, group.emplace_back(), kEntryFields);
    }
}

} // namespace

void LootDefinition::Read(pugi::xml_node element)
{
    ItemDefinition::Read(element);
    ReadFields(element, *this, kFields);
    ReadContent(element, "LootContent", LootContent);
    ReadContent(element, "FallbackContent", FallbackContent);
}

} // namespace qrn
