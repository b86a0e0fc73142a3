/*
 * Fills the item base class from XML and answers lookups by item name. Two field tables map
 * elements and attributes to members, one for the item and one for its Loot element, whose Table
 * children are read in a loop. A bad rarity word throws and so ends the read. A failed lookup
 * yields a shared empty entry.
 */
#include "Game/Definitions/Items/ItemDefinition.h"

#include <optional>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootTables.h"

namespace qrn {
namespace {

using I = ItemDefinition;

// Character supplies three members: its text and the Scale and ShopScale attributes. The last row
// converts its text with ParseRarity.
const FieldRow<I> kFields[] = {
    Field<&I::Bundle>("Bundle"),
    Field<&I::LocalizedNameId>("LocalizedNameId"),
    Field<&I::LocalizedDescriptionId>("LocalizedDescriptionId"),
    Field<&I::LocalizedClassId>("LocalizedClassId"),
    Field<&I::Portrait>("Portrait"),
    Field<&I::Character>("Character"),
    Field<&I::Scale>("Character", "Scale"),
    Field<&I::ShopScale>("Character", "ShopScale"),
    Field<&I::RarityTier>("Rarity", "Tier"),
    Field<&I::Rarity, ParseRarity>("Rarity", "Type"),
};

// A null element name takes the attribute from the Loot element itself.
const FieldRow<LootInfo> kLootFields[] = {
    Field<&LootInfo::Cost>(nullptr, "Cost"),
    Field<&LootInfo::Reputation>(nullptr, "Reputation"),
    Field<&LootInfo::QuestRequired>(nullptr, "QuestRequired"),
    Field<&LootInfo::BuyOnce>(nullptr, "BuyOnce"),
};

} // namespace

RarityType ParseRarity(const char* text)
{
    if (*text == '\0')
        return RarityType::Common;
    if (const std::optional<RarityType> type = FindWord<RarityType>(text))
        return *type;
    ThrowAssertReleaseError(std::string("Invalid rarity type: ") + text);
}

const char* RarityToString(RarityType type)
{
    return WordOf(type);
}

void ParseShopCost(pugi::xml_node loot, LootInfo& info)
{
    // Comes before the null check, so that no Loot element also means no tables, while Cost and
    // the other values keep their state.
    info.Tables.clear();
    if (!loot)
        return;
    ReadFields(loot, info, kLootFields);
    for (pugi::xml_node table : loot.children("Table")) {
        LootTableRef& ref = info.Tables.emplace_back();
        // Each Table must have a Name, whereas its Tier starts at 0.
        ref.Name = RequiredField<std::string>(table, nullptr, "Name");
        ReadField(table, nullptr, "Tier", ref.Tier);
    }
}

void ItemDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    ParseShopCost(element.child("Loot"), Loot);
}

const LootTableEntry& ItemDefinition::GetByName(const std::string& name)
{
    static const LootTableEntry empty;
    const LootTableEntry* entry = ItemRegistry::Find(name);
    return entry ? *entry : empty;
}

const ItemDefinition& ItemDefinition::Placeholder()
{
    static const ItemDefinition placeholder;
    return placeholder;
}

} // namespace qrn
