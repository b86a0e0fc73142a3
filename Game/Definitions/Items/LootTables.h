#pragma once
// The item registry's entries and their index by loot table and tier.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class ItemDefinition;
class LootDefinition;
class WeaponDefinition;
class UtilityDefinition;
class TreasureDefinition;
class HatDefinition;

// Item and the pointer of the definition's own table are set; the rest are
// null. Entries point into the definition tables and own nothing.
struct LootTableEntry
{
    const ItemDefinition* Item = nullptr;
    const LootDefinition* Loot = nullptr;
    const WeaponDefinition* Weapon = nullptr;
    const UtilityDefinition* Utility = nullptr;
    const TreasureDefinition* Treasure = nullptr;
    const HatDefinition* Hat = nullptr;

    // An item with one of the typed pointers; the registry's placeholder is not valid.
    bool IsValid() const;
};

using LootEntryList = std::vector<std::shared_ptr<const LootTableEntry>>;
using LootTierMap = std::map<int32_t, LootEntryList>;
// Ordered, so decks are created and refilled in the same order on every run.
using LootTableIndex = std::map<std::string, LootTierMap, std::less<>>;

class LootTables
{
public:
    static const LootTableIndex& Get();
    // The entries of a table's tier; a shared empty list when absent.
    static const LootEntryList& Find(const std::string& tableName, int32_t tier);

    // For BuildItemRegistry and tests.
    static void Append(const std::string& tableName, int32_t tier, std::shared_ptr<const LootTableEntry> entry);
    static void Clear();
};

} // namespace qrn
