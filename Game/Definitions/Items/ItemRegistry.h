#pragma once
// Every item of the five item tables under its unique name, built once after
// load group 3.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

struct LootTableEntry;

class ItemRegistry
{
public:
    // Throws AssertReleaseError when the item's name is already registered.
    static void Add(std::shared_ptr<const LootTableEntry> entry);
    // Null when absent.
    static const LootTableEntry* Find(const std::string& name);
    static std::size_t Size();
    // For tests and before a rebuild.
    static void Clear();
};

// Registers the loot, weapon, utility, treasure and hat definitions in that
// order and files each under the loot tables and tiers it names. The
// registry and LootTables are emptied first. A loot's content table that no
// item is filed under is warned of, naming the loot's file and the loot.
void BuildItemRegistry();

// One line per loot table and tier, in table then tier order: the table's name, the tier and how
// many items it holds ("loot table <name> tier <tier>: <count> items").
std::vector<std::string> DescribeLootTables();
// The description, logged as definitions lines after the registry is built.
void ReportLootTables();

} // namespace qrn
