#pragma once
// The common base of everything the player can own, buy or find: names,
// picture, rarity and the shop and loot-table entry.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

struct LootTableEntry;

#define QRN_RARITY_TYPE_WORDS(X)                                                                                       \
    X(Common, 0, "common")                                                                                             \
    X(Default, 1, "default")                                                                                           \
    X(Rare, 2, "rare")                                                                                                 \
    X(Money, 3, "money")
QRN_VOCABULARY(RarityType, int32_t, QRN_RARITY_TYPE_WORDS)

// "" is common; any other text that is not a rarity word throws AssertReleaseError
// "Invalid rarity type: <text>".
RarityType ParseRarity(const char* text);
// The keyword of a type; "" for any other value.
const char* RarityToString(RarityType type);

// An item is drawn from loot table Name at tier Tier.
struct LootTableRef
{
    std::string Name;
    int32_t Tier = 0;
};

struct LootInfo
{
    std::vector<LootTableRef> Tables;
    int32_t Cost = 0;
    int32_t Reputation = 0;
    mapped_const_string_ref QuestRequired;
    bool BuyOnce = false;
};

// Reads an item's Loot element (which may be null). The tables are always
// emptied first: an item never keeps a template's or an overridden entry's.
void ParseShopCost(pugi::xml_node loot, LootInfo& info);

class ItemDefinition : public DefinitionBase
{
public:
    mapped_const_string_ref Bundle;
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref LocalizedDescriptionId;
    mapped_const_string_ref LocalizedClassId;
    mapped_const_string_ref Portrait;
    mapped_const_string_ref Character;
    float Scale = 60.0f;
    float ShopScale = 60.0f;
    LootInfo Loot;
    int32_t RarityTier = -1;
    RarityType Rarity = RarityType::Common;

    void Read(pugi::xml_node element) override;

    // Inventory order within a kind.
    int32_t RarityKey() const { return RarityTier * 4 + ToNumber(Rarity); }

    // The registry entry of the name; the empty entry (all pointers null) when
    // the registry holds no such name.
    static const LootTableEntry& GetByName(const std::string& name);
    // What users show for an entry without item.
    static const ItemDefinition& Placeholder();
};

} // namespace qrn
