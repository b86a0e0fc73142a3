/*
 * Gathers the items of five definition tables under one set of names and files them under the loot
 * tables they ask for. BuildItemRegistry clears both stores, registers table by table and last
 * checks that loot content refers to known tables. The definition tables must be loaded first and
 * stay in place, because entries hold raw pointers to their definitions.
 */
#include "Game/Definitions/Items/ItemRegistry.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"

namespace qrn {
namespace {

using Registry =
    std::unordered_map<std::string, std::shared_ptr<const LootTableEntry>, StringRefsHash, StringRefsEqual>;

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Registers every concrete definition of T's table in position order; set
// picks the entry's typed pointer.
template <class T>
void RegisterTable(const T* LootTableEntry::*typed)
{
    const DefinitionTable<T>& table = TableOf<T>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const T& definition = table.At(i);
        // One entry is shared by the registry and each loot table the item names, so both see the
        // same pointers.
        auto entry = std::make_shared<LootTableEntry>();
        entry->Item = &definition;
        (*entry).*typed = &definition;
        // Registered before filing: a duplicate name throws here and never reaches a loot table.
        ItemRegistry::Add(entry);
        for (const LootTableRef& ref : definition.Loot.Tables)
            LootTables::Append(ref.Name, ref.Tier, entry);
    }
}

// A loot's content draws from the decks of the tables items file themselves under: a table no item
// names has no deck and its draw gives nothing. Each such name is said once, naming the loot's file.
void WarnUnresolvedLootContent()
{
    const DefinitionTable<LootDefinition>& table = TableOf<LootDefinition>();
    const LootTableIndex& tables = LootTables::Get();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const LootDefinition& loot = table.At(i);
        for (const auto& [field, content] :
             {std::pair{"LootContent", &loot.LootContent}, std::pair{"FallbackContent", &loot.FallbackContent}}) {
            for (const LootContentGroup& group : *content) {
                for (const LootContentEntry& entry : group) {
                    // Empty names are passed over without a warning. The check looks at the table
                    // name alone, so a known table with a missing tier isn't reported.
                    if (!entry.Name.empty() && !tables.contains(entry.Name))
                        WarnContent(loot.SourceFile.str(), table.WarningElement(loot.Name.c_str()),
                                    std::string(field) + " Table '" + entry.Name +
                                        "' names no loot table an item is filed under; it draws nothing");
                }
            }
        }
    }
}

} // namespace

void ItemRegistry::Add(std::shared_ptr<const LootTableEntry> entry)
{
    // The item supplies the key, so it must not be null.
    const std::string name = entry->Item->Name.c_str();
    // try_emplace leaves the first entry in place, and its false result is how a duplicate is
    // noticed.
    auto [place, added] = TheRegistry().try_emplace(name, entry);
    if (!added) {
        ThrowAssertReleaseError("Found two loot objects with the same name: " + name +
                                ". Names must be unique even across type of loot, e.g. weapons and utilities.");
    }
}

const LootTableEntry* ItemRegistry::Find(const std::string& name)
{
    const auto found = TheRegistry().find(name);
    // The entry stays owned by the registry; callers must not delete the pointer or keep it across
    // a rebuild.
    return found == TheRegistry().end() ? nullptr : found->second.get();
}

std::size_t ItemRegistry::Size()
{
    return TheRegistry().size();
}

void ItemRegistry::Clear()
{
    TheRegistry().clear();
}

void BuildItemRegistry()
{
    // Without the two clears a rebuild would meet its own earlier names and throw, and loot tables
    // would keep old entries.
    ItemRegistry::Clear();
    LootTables::Clear();
    RegisterTable<LootDefinition>(&LootTableEntry::Loot);
    RegisterTable<WeaponDefinition>(&LootTableEntry::Weapon);
    RegisterTable<UtilityDefinition>(&LootTableEntry::Utility);
    RegisterTable<TreasureDefinition>(&LootTableEntry::Treasure);
    RegisterTable<HatDefinition>(&LootTableEntry::Hat);
    // Has to run last, since the loot tables are complete only after the five registrations.
    WarnUnresolvedLootContent();
}

std::vector<std::string> DescribeLootTables()
{
    std::vector<std::string> lines;
    // A table with two tiers gives two lines, for example one ending in "tier 1: 4 items".
    for (const auto& [table, tiers] : LootTables::Get())
        for (const auto& [tier, entries] : tiers)
            lines.push_back("loot table " + table + " tier " + std::to_string(tier) + ": " +
                            std::to_string(entries.size()) + " items");
    return lines;
}

void ReportLootTables()
{
    for (const std::string& line : DescribeLootTables())
        LogLine(LogCategory::Definitions, LogHandler::LevelDebug, line);
}

} // namespace qrn
