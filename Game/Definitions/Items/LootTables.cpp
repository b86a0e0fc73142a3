/*
 * Keeps one process-wide index from table name to tier to entries, built on first use and shared
 * by lookups and changes alike.
 */
#include "Game/Definitions/Items/LootTables.h"

#include <utility>

namespace qrn {
namespace {

LootTableIndex& Index()
{
    static LootTableIndex index;
    return index;
}

} // namespace

bool LootTableEntry::IsValid() const
{
    return Item != nullptr && (Loot || Weapon || Utility || Treasure || Hat);
}

const LootTableIndex& LootTables::Get()
{
    return Index();
}

const LootEntryList& LootTables::Find(const std::string& tableName, int32_t tier)
{
    static const LootEntryList empty;
    const auto table = Index().find(tableName);
    if (table == Index().end())
        return empty;
    const auto entries = table->second.find(tier);
    return entries == table->second.end() ? empty : entries->second;
}

void LootTables::Append(const std::string& tableName, int32_t tier, std::shared_ptr<const LootTableEntry> entry)
{
    // Both subscripts create what is missing, so the first entry of a tier needs no setup; Find
    // uses find instead and never adds keys.
    Index()[tableName][tier].push_back(std::move(entry));
}

void LootTables::Clear()
{
    Index().clear();
}

} // namespace qrn
