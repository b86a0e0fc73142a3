#pragma once
// What the loot menu shows of a mission's grants: one display entry per granted item, with the
// contents of a container as its children.
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

class ItemDefinition;

struct LootListEntry
{
    // Entries granted inside this one: the contents of a container.
    std::vector<LootListEntry> children;
    std::string name;
    std::string portrait;
    // Localized; for money the formatted amount.
    std::string displayName;
    // Money entries only; the loot menu adds it to the campaign money as it shows the entry.
    std::int32_t amount = 0;
    // Set once the loot menu has added the amount: a list shown again credits nothing twice.
    bool credited = false;
    // The item's rarity number.
    std::int32_t rarity = 0;

    // A display entry built from the item's definition.
    static LootListEntry For(const ItemDefinition& item);
};

// Kept alive by the loot menu that shows it.
struct LootList
{
    std::vector<LootListEntry> entries;

    bool IsEmpty() const { return entries.empty(); }
    // The money amounts of every entry and of their children.
    std::int64_t TotalAmount() const;
};

} // namespace qrn
