#pragma once
// Loot decks: per loot table and tier, the shuffled names of the items filed
// there, drawn without repetition until refilled; and the campaign's store.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Game/Definitions/Items/PersistentDeck.h"

namespace qrn {

class InputArchive;
class OutputArchive;
class Random;
struct LootTableEntry;

class LootDeck : public PersistentDeck
{
public:
    // Deals the item names of LootTables[TableName][Tier] in index order;
    // none when that table or exact tier is not indexed.
    void Refill(Random& random) override;

    // The last card outside LootExclusions, removed; refills at most twice;
    // "" when none. A given chance is divided by the number of candidates.
    std::string DrawAvailable(Random& random, float* chance);

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);

    std::string TableName;
    int32_t Tier = 0;
};

// Item names that loot draws skip; the loot rules empty and refill it.
std::unordered_set<std::string>& LootExclusions();

class LootDeckStore
{
public:
    using TierMap = std::unordered_map<int32_t, LootDeck>;

    // The store draws and refills with the campaign's own generator.
    explicit LootDeckStore(Random& random) : Generator(&random) {}

    // A refilled deck for every indexed table and tier the store lacks;
    // existing decks stay as they are.
    void AddMissingDecks();

    // Null when the store has no deck for the table and tier or the deck gives
    // no card; the empty entry for a card that names no item any more.
    const LootTableEntry* Draw(const std::string& tableName, int32_t tier, float* chance);

    void Write(OutputArchive& archive) const;
    // Replaces the decks; "Invalid version", "Duplicate key in map" and the
    // archive's own errors on corrupt data.
    void Read(InputArchive& archive);

    Random* Generator;
    std::unordered_map<std::string, TierMap> Decks;
};

} // namespace qrn
