/*
 * Draws items from shuffled decks, one for each loot table and tier. The store creates decks from
 * the loot tables, a draw removes a card, and a deck with no eligible card is refilled from its
 * table. Cards hold names, not pointers, so decks can be saved and later resolved through the item
 * registry. Loot tables must be built before decks are added.
 */
#include "Game/Definitions/Items/LootDeck.h"

#include <utility>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Items/ItemDefinition.h"
#include "Game/Definitions/Items/LootTables.h"

namespace qrn {

void LootDeck::Refill(Random& random)
{
    Cards.clear();
    const LootEntryList& entries = LootTables::Find(TableName, Tier);
    Cards.reserve(entries.size());
    for (const auto& entry : entries)
        Cards.emplace_back(entry->Item ? entry->Item->Name.c_str() : "");
    ShuffleCards(random, Cards);
}

std::string LootDeck::DrawAvailable(Random& random, float* chance)
{
    const auto& excluded = LootExclusions();
    // The second pass searches a refilled deck. If the exclusions cover that too, the result is
    // empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::size_t candidates = 0;
        std::size_t last = 0;
        // Excluded cards stay in the deck. With A, B, C and C excluded, two candidates are found
        // and B, the last, is drawn.
        for (std::size_t i = 0; i < Cards.size(); ++i) {
            if (excluded.empty() || !excluded.contains(Cards[i])) {
                ++candidates;
                last = i;
            }
        }
        if (candidates > 0) {
            // The caller's value is scaled by the share of one card: 0.5 with 4 candidates becomes
            // 0.125.
            if (chance)
                *chance /= static_cast<float>(candidates);
            std::string card = std::move(Cards[last]);
            Cards.erase(Cards.begin() + static_cast<std::ptrdiff_t>(last));
            return card;
        }
        Refill(random);
    }
    return {};
}

void LootDeck::Write(OutputArchive& archive) const
{
    // The leading 0 is the version that Read takes first; both must keep the same order of fields.
    archive.WriteVarUInt(0);
    archive.WriteString(TableName);
    archive.WriteRaw4(Tier);
    archive.WriteVarUInt(static_cast<std::uint32_t>(Cards.size()));
    for (const std::string& card : Cards)
        archive.WriteString(card);
}

void LootDeck::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    TableName = archive.ReadString();
    archive.ReadRaw4(Tier);
    archive.ReadStringArray(Cards);
}

std::unordered_set<std::string>& LootExclusions()
{
    static std::unordered_set<std::string> exclusions;
    return exclusions;
}

void LootDeckStore::AddMissingDecks()
{
    for (const auto& [name, tiers] : LootTables::Get()) {
        TierMap& decks = Decks[name];
        for (const auto& tier : tiers) {
            // An existing deck is left alone, so cards already drawn stay out until it is
            // refilled.
            auto [place, added] = decks.try_emplace(tier.first);
            if (!added)
                continue;
            place->second.TableName = name;
            place->second.Tier = tier.first;
            // The table name and tier must be set first, because Refill looks up its entries by
            // them.
            place->second.Refill(*Generator);
        }
    }
}

const LootTableEntry* LootDeckStore::Draw(const std::string& tableName, int32_t tier, float* chance)
{
    const auto table = Decks.find(tableName);
    if (table == Decks.end())
        return nullptr;
    const auto deck = table->second.find(tier);
    if (deck == table->second.end())
        return nullptr;
    const std::string name = deck->second.DrawAvailable(*Generator, chance);
    if (name.empty())
        return nullptr;
    // A name the registry doesn't hold gives the empty entry, not null, so callers must test its
    // pointers.
    return &ItemDefinition::GetByName(name);
}

void LootDeckStore::Write(OutputArchive& archive) const
{
    archive.WriteMap(Decks, [](OutputArchive& ar, const std::string& name, const TierMap& tiers) {
        ar.WriteString(name);
        ar.WriteMap(tiers, [](OutputArchive& inner, int32_t tier, const LootDeck& deck) {
            inner.WriteRaw4(tier);
            deck.Write(inner);
        });
    });
}

void LootDeckStore::Read(InputArchive& archive)
{
    // Smallest stored table: name length and tier count; smallest tier: the
    // key, version, empty name, tier and card count.
    archive.ReadMap(Decks, 2, [](InputArchive& ar) {
        std::pair<std::string, TierMap> table;
        table.first = ar.ReadString();
        // The least size of a tier is 4 + 1 + 1 + 4 + 1 = 11 bytes, and that of a table 1 + 1 = 2.
        ar.ReadMap(table.second, 11, [](InputArchive& tierArchive) {
            std::pair<int32_t, LootDeck> tier;
            tierArchive.ReadRaw4(tier.first);
            tier.second.Read(tierArchive);
            return tier;
        });
        return table;
    });
}

} // namespace qrn
