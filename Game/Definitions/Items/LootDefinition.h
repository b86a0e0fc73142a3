#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/ItemDefinition.h"

namespace qrn {

// One weighted choice of a loot table; an empty Name awards nothing.
struct LootContentEntry
{
    std::string Name;
    float Weight = 0.0f;
    int32_t TierBias = 0;
    int32_t TierMinRange = 10000;
    int32_t TierMaxRange = 10000;
};

using LootContentGroup = std::vector<LootContentEntry>;

// A loot package: money, crew, a quest, inventory slots and weighted choices
// of loot tables from which further items are drawn.
class LootDefinition : public ItemDefinition, public DefinitionLookup<LootDefinition>
{
public:
    int32_t Money = 0;
    int32_t Crew = 0;
    mapped_const_string_ref Quest;
    int32_t InventorySlots = 0;
    bool Container = false;
    std::vector<LootContentGroup> LootContent;
    std::vector<LootContentGroup> FallbackContent;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(LootDefinition);

} // namespace qrn
