/*
 * Ranks a loot entry by the best of what it holds, nested contents included, and maps that rank to
 * a fixed look. The rank is the index into the table, so the order of the rows must match the
 * rarity numbers.
 */
#include "Game/Hud/Menus/LootRarity.h"

#include <algorithm>
#include <array>

#include "Game/Battle/LootList.h"

namespace qrn {

namespace {

constexpr PackedColor kWhite{255, 255, 255, 255};

// Common, default, rare, money, plain: a rare find waits longest and flashes hardest.
constexpr std::array<LootRarityLook, 5> kLooks = {{
    {"item_glow_common", "open_loot", "open_loot_common", 0.5f, PackedColor{255, 255, 100, 255}, 0.3f, 0.03f, 0.2f},
    {"item_glow_resource", "open_bag", "open_loot_resource", 0.001f, kWhite, 0.0f, kLootTimeUnchanged,
     kLootTimeUnchanged},
    {"item_glow_rare", "open_rare_loot", "open_loot_rare", 1.0f, PackedColor{255, 100, 255, 255}, 0.6f, 0.03f, 0.5f},
    {"item_glow_resource", "open_bag", "open_loot_resource", 0.001f, kWhite, kLootTimeUnchanged, kLootTimeUnchanged,
     kLootTimeUnchanged},
    {"item_glow_resource", "open_bag", nullptr, 0.001f, kWhite, kLootTimeUnchanged, kLootTimeUnchanged,
     kLootTimeUnchanged},
}};

// Recurses through nested contents: an entry of rarity 1 beside a bag holding a 2 gives 2.
int32_t HighestRarity(const std::vector<LootListEntry>& contents)
{
    int32_t highest = 0;
    for (const LootListEntry& entry : contents)
        highest = std::max({highest, entry.rarity, HighestRarity(entry.children)});
    return highest;
}

} // namespace

int32_t LootEntryMaxRarity(const LootListEntry& entry)
{
    // The entry's own rarity field is not read here, only those of its contents.
    return entry.children.empty() ? kLootPlainRarity : HighestRarity(entry.children);
}

const LootRarityLook* FindLootRarityLook(int32_t rarity)
{
    // The sign is tested first, since a negative number turns huge when cast to size_t.
    if (rarity < 0 || static_cast<size_t>(rarity) >= kLooks.size())
        return nullptr;
    return &kLooks[static_cast<size_t>(rarity)];
}

} // namespace qrn
