/*
 * Reads the common part of an item definition: names, portrait, scales, rarity, and the shop price
 * with its loot tables. Table rows cover the simple fields; the rarity word and the loot are
 * parsed afterwards. Lookup by name goes through ItemRegistry and hands back an empty entry
 * instead of null.
 */
#include "Game/Definitions/ItemDefinition.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/ItemRegistry.h"
#include "Game/Definitions/LootTables.h"

namespace qrn {
namespace {

using I = ItemDefinition;

const DefinitionField<I> kFields[] = {
    {"Bundle", nullptr, &I::Bundle},
    {"LocalizedNameId", nullptr, &I::LocalizedNameId},
    {"LocalizedDescriptionId", nullptr, &I::LocalizedDescriptionId},
    {"LocalizedClassId", nullptr, &I::LocalizedClassId},
    {"Portrait", nullptr, &I::Portrait},
    {"Character", nullptr, &I::Character},
    {"Character", "Scale", &I::Scale},
    {"Character", "ShopScale", &I::ShopScale},
    {"Rarity", "Tier", &I::RarityTier},
};

// The position is the enum value, so the order has to follow RarityType from Rarity_Common to
// Rarity_Money.
const char* const kRarityWords[] = {"common", "default", "rare", "money"};

}  // namespace

RarityType ParseRarity(const char* text) {
  // Empty text counts as common and is handled ahead of the search, since no keyword is empty.
  if (*text == '\0') return Rarity_Common;
  for (int32_t i = 0; i < 4; ++i) {
    if (std::strcmp(text, kRarityWords[i]) == 0) return static_cast<RarityType>(i);
  }
  ThrowAssertReleaseError(std::string("Invalid rarity type: ") + text);
}

const char* RarityToString(RarityType type) {
  return type >= Rarity_Common && type <= Rarity_Money ? kRarityWords[type] : "";
}

void ParseShopCost(pugi::xml_node loot, LootInfo& info) {
  // Emptied before the null check, so an item without a Loot element ends with no tables; its cost
  // and other loot values stay as they were.
  info.Tables.clear();
  if (!loot) return;
  ReadField(loot, nullptr, "Cost", info.Cost);
  ReadField(loot, nullptr, "Reputation", info.Reputation);
  ReadField(loot, nullptr, "QuestRequired", info.QuestRequired);
  ReadField(loot, nullptr, "BuyOnce", info.BuyOnce);
  for (pugi::xml_node table : loot.children("Table")) {
    LootTableRef& ref = info.Tables.emplace_back();
    ref.Name = XmlReadAttributeString(table, "Name");
    ReadField(table, nullptr, "Tier", ref.Tier);
  }
}

void ItemDefinition::Read(pugi::xml_node element) {
  ReadFields<ItemDefinition>(element, *this, kFields);
  // Without a Type text the earlier rarity stays.
  if (const char* type = FindFieldText(element, "Rarity", "Type")) Rarity = ParseRarity(type);
  ParseShopCost(element.child("Loot"), Loot);
}

const LootTableEntry& ItemDefinition::GetByName(const std::string& name) {
  // Static, so the returned reference stays valid after the call.
  static const LootTableEntry empty;
  const LootTableEntry* entry = ItemRegistry::Find(name);
  return entry ? *entry : empty;
}

const ItemDefinition& ItemDefinition::Placeholder() {
  static const ItemDefinition placeholder;
  return placeholder;
}

}  // namespace qrn
