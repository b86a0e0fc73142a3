/*
 * Reads a loot record: the base item's values first, then the loot's own fields and its two
 * content lists. Both lists go through ReadContent, which makes one group for each Tables element
 * and one entry for each Table inside it.
 */
#include "Game/Definitions/LootDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(LootDefinition)

namespace {

using L = LootDefinition;

const DefinitionField<L> kFields[] = {
    {"Money", nullptr, &L::Money},
    {"Crew", nullptr, &L::Crew},
    {"Quest", nullptr, &L::Quest},
    {"InventorySlots", nullptr, &L::InventorySlots},
    {"Container", nullptr, &L::Container},
};

// An absent content element keeps the list; a present one replaces it.
void ReadContent(pugi::xml_node element, const char* name, std::vector<LootContentGroup>& content) {
  pugi::xml_node list = element.child(name);
  if (!list) return;
  // Happens only once the element is known to exist, so an element without any Tables leaves the
  // list empty.
  content.clear();
  for (pugi::xml_node tables : list.children("Tables")) {
    // A Tables element without a Table still makes an empty group, so group positions match the
    // order of the Tables elements.
    LootContentGroup& group = content.emplace_back();
    for (pugi::xml_node table : tables.children("Table")) {
      LootContentEntry& entry = group.emplace_back();
      entry.Name = XmlReadAttributeString(table, "Name");
      ReadField(table, nullptr, "Weight", entry.Weight);
      ReadField(table, nullptr, "TierBias", entry.TierBias);
      ReadField(table, nullptr, "TierMinRange", entry.TierMinRange);
      ReadField(table, nullptr, "TierMaxRange", entry.TierMaxRange);
    }
  }
}

}  // namespace

void LootDefinition::Read(pugi::xml_node element) {
  ItemDefinition::Read(element);
  ReadFields<LootDefinition>(element, *this, kFields);
  ReadContent(element, "LootContent", LootContent);
  ReadContent(element, "FallbackContent", FallbackContent);
}

}  // namespace qrn
