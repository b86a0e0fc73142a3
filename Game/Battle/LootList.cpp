#include "Game/Battle/LootList.h"

#include "Game/Definitions/Items/ItemDefinition.h"

namespace qrn {

LootListEntry LootListEntry::For(const ItemDefinition& item)
{
    LootListEntry entry;
    entry.name = item.Name.c_str();
    entry.portrait = item.Portrait.c_str();
    entry.rarity = ToNumber(item.Rarity);
    return entry;
}

namespace {

std::int64_t SumAmounts(const std::vector<LootListEntry>& entries)
{
    std::int64_t sum = 0;
    for (const LootListEntry& entry : entries)
        sum += entry.amount + SumAmounts(entry.children);
    return sum;
}

} // namespace

std::int64_t LootList::TotalAmount() const
{
    return SumAmounts(entries);
}

} // namespace qrn
