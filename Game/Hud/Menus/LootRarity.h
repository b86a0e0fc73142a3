#pragma once
// What a loot entry looks like when it glows and opens: its rarity (the best of what it holds) and
// the glow, sound, effect, delay and screen flash that rarity gives.
#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"

namespace qrn {

struct LootListEntry;

// The rarity of a plain entry, which holds nothing.
inline constexpr int32_t kLootPlainRarity = 4;
// A time of the table that leaves the menu's running time as it is.
inline constexpr float kLootTimeUnchanged = -1.0f;

struct LootRarityLook
{
    const char* glowEffect = nullptr;
    const char* openSound = nullptr;
    // Null: nothing plays where the entry opens.
    const char* openEffect = nullptr;
    float openDelaySeconds = 0.0f;
    PackedColor flashColor{255, 255, 255, 255};
    // kLootTimeUnchanged, or the new shake, flash and fade times.
    float shakeSeconds = kLootTimeUnchanged;
    float flashSeconds = kLootTimeUnchanged;
    float fadeSeconds = kLootTimeUnchanged;
};

// 4 for an entry without contents; otherwise the highest rarity among its contents and theirs, a
// negative rarity counting as 0.
int32_t LootEntryMaxRarity(const LootListEntry& entry);

// The look of rarities 0 to 4; null for any other.
const LootRarityLook* FindLootRarityLook(int32_t rarity);

} // namespace qrn
