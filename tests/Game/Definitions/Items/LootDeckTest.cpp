/*
 * Checks how loot decks are shuffled, refilled, drawn from and stored. A deck holds item names for
 * one table and tier: Refill deals and shuffles them, DrawAvailable takes from the back and skips
 * the global exclusion list, and LootDeckStore keeps decks by table and tier and turns a drawn
 * name into a table entry. Tests that refill call MakeItems first, since decks are dealt from what
 * the registry build gathered. Shuffles run on seeded generators, so several checks copy one to
 * predict an order or to show that no number was used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDeck.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Definitions/Items/ItemsFixture.h"

namespace qrn {
namespace loot_deck_test {

using Cards = std::vector<std::string>;

// Works on a copy, so the deck under test keeps its dealt order; used where only the contents
// matter and not the shuffle.
Cards Sorted(Cards cards)
{
    std::sort(cards.begin(), cards.end());
    return cards;
}

// Treasures named by `names`, each filed under table/tier; the registry is built.
void MakeItems(const std::vector<std::tuple<std::string, std::string, int>>& items)
{
    std::string xml;
    for (const auto& [name, table, tier] : items) {
        xml += test::Element<TreasureDefinition>(name, "<Loot><Table Name=\"" + table + "\" Tier=\"" +
                                                           std::to_string(tier) + "\"/></Loot>");
    }
    // The definitions have to be loaded before BuildItemRegistry runs, because decks later refill
    // from what it gathers out of them.
    test::LoadElements<TreasureDefinition>(xml);
    BuildItemRegistry();
}

TEST(ShuffleCards, IsADeterministicPermutationUsingOneValuePerCard)
{
    for (std::size_t n : {0u, 1u, 3u, 10u}) {
        SCOPED_TRACE(n);
        Cards cards;
        for (std::size_t i = 0; i < n; ++i)
            cards.push_back("c" + std::to_string(i));
        // All three start in the same state: a and b must shuffle alike, while expectedState is
        // advanced by hand to measure how many numbers a shuffle uses.
        Random a(11, 22), b(11, 22), expectedState(11, 22);
        Cards first = cards, second = cards;
        ShuffleCards(a, first);
        ShuffleCards(b, second);
        EXPECT_EQ(first, second);
        EXPECT_EQ(Sorted(first), Sorted(cards));
        // The last card uses a number too, although it can only stay in place: 10 cards take 10
        // values and 0 cards take none. Skipping it would shift every later result of the
        // generator.
        for (std::size_t i = 0; i < n; ++i)
            expectedState.NextUInt();
        EXPECT_EQ(a, expectedState);
    }
}

TEST(ShuffleCards, SwapsEachPositionWithTheScaledDraw)
{
    // Saves written by one build must deal the same order in another, so the
    // exchange position is fixed: i + floor(v * (n - i) / 2^32).
    Cards cards{"a", "b", "c", "d", "e"};
    Cards expected = cards;
    Random reference(7, 9);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Held in 64 bits so that the product with the remaining count cannot overflow. With 5
        // cards at i = 0, a value of 2^31 gives (2^31 * 5) >> 32 = 2, so positions 0 and 2 swap;
        // at i = 4 the offset is 0 for any value.
        const std::uint64_t v = reference.NextUInt();
        std::swap(expected[i], expected[i + ((v * (expected.size() - i)) >> 32)]);
    }
    Random random(7, 9);
    ShuffleCards(random, cards);
    EXPECT_EQ(cards, expected);
}

using LootDecks = test::ItemsTest;

TEST_F(LootDecks, RefillDealsTheIndexedTierOnly)
{
    MakeItems({{"a", "std", 1}, {"b", "std", 1}, {"c", "std", 2}, {"d", "other", 1}});
    Random random(1, 2);
    const struct
    {
        const char* table;
        int tier;
        Cards expected;
    } cases[] = {{"std", 1, {"a", "b"}}, {"std", 2, {"c"}}, {"std", 3, {}}, {"missing", 1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.tier));
        LootDeck deck;
        deck.TableName = c.table;
        deck.Tier = c.tier;
        // Refill has to replace old cards, not add to them, even where the table or tier has no
        // entries and the deck ends up empty.
        deck.Cards = {"stale"};
        deck.Refill(random);
        EXPECT_EQ(Sorted(deck.Cards), c.expected);
    }
}

TEST_F(LootDecks, DrawSkipsExclusionsAndRefillsWhenNothingIsLeft)
{
    MakeItems({{"A", "std", 1}, {"B", "std", 1}, {"C", "std", 1}});
    Random random(3, 4);
    LootDeck deck;
    deck.TableName = "std";
    deck.Tier = 1;
    deck.Cards = {"A", "B", "C"};
    LootExclusions() = {"B"};

    float chance = 1.0f;
    EXPECT_EQ(deck.DrawAvailable(random, &chance), "C");
    EXPECT_FLOAT_EQ(chance, 0.5f); // two candidates: A and C
    // A null chance pointer is allowed. B is now at the back; it is passed over but stays in the
    // deck.
    EXPECT_EQ(deck.DrawAvailable(random, nullptr), "A");
    EXPECT_EQ(deck.Cards, Cards{"B"});

    // Only B is left: the deck refills and gives its last card that is not B.
    Random shuffled = random;
    Cards fresh{"A", "B", "C"};
    ShuffleCards(shuffled, fresh);
    fresh.erase(std::find(fresh.begin(), fresh.end(), "B"));
    const std::string expected = fresh.back();
    EXPECT_EQ(deck.DrawAvailable(random, nullptr), expected);
    // The refill drops the old B and deals three new cards; one is taken, so two remain, the
    // excluded B among them.
    EXPECT_EQ(deck.Cards.size(), 2u);
    EXPECT_EQ(std::count(deck.Cards.begin(), deck.Cards.end(), expected), 0);
}

TEST_F(LootDecks, DrawGivesNothingWhenEveryCardIsExcluded)
{
    MakeItems({{"A", "std", 1}, {"B", "std", 1}});
    Random random(5, 6);
    LootDeck deck;
    deck.TableName = "std";
    deck.Tier = 1;
    deck.Cards = {"A"};
    LootExclusions() = {"A", "B"};
    float chance = 1.0f;
    // Neither the old A nor the refilled A and B may be given, so the draw ends with an empty name
    // instead of refilling for ever, and the chance keeps its value.
    EXPECT_EQ(deck.DrawAvailable(random, &chance), "");
    EXPECT_FLOAT_EQ(chance, 1.0f);
    EXPECT_EQ(Sorted(deck.Cards), (Cards{"A", "B"})); // the second refill stays
}

TEST_F(LootDecks, StoreAddsMissingDecksOnceAndDraws)
{
    MakeItems({{"a", "std", 1}, {"b", "std", 1}, {"c", "std", 2}, {"d", "other", 0}});
    Random random(8, 9);
    LootDeckStore store(random);
    store.Decks["gone"][4].TableName = "gone"; // a table that no longer exists stays
    store.AddMissingDecks();
    // Counts tables, not decks: gone, std and other, although std holds two tiers.
    ASSERT_EQ(store.Decks.size(), 3u);
    EXPECT_EQ(Sorted(store.Decks["std"][1].Cards), (Cards{"a", "b"}));
    EXPECT_EQ(store.Decks["std"][2].Cards, Cards{"c"});
    EXPECT_EQ(store.Decks["std"][2].TableName, "std");
    EXPECT_EQ(store.Decks["std"][2].Tier, 2);
    EXPECT_EQ(store.Decks["other"][0].Cards, Cards{"d"});
    EXPECT_TRUE(store.Decks.contains("gone"));

    // Dealing a deck advances the generator, so an unchanged state shows that existing decks were
    // left alone.
    const Random before = random;
    const auto decks = store.Decks.size();
    store.AddMissingDecks();
    EXPECT_EQ(store.Decks.size(), decks);
    EXPECT_EQ(random, before); // nothing refilled

    // An unknown table and a known table without that tier both give null.
    EXPECT_EQ(store.Draw("missing", 1, nullptr), nullptr);
    EXPECT_EQ(store.Draw("std", 7, nullptr), nullptr);
    const LootTableEntry* c = store.Draw("std", 2, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->Item->Name.c_str(), "c");

    // A card whose item vanished gives the empty entry, not nothing.
    store.Decks["std"][2].Cards = {"vanished"};
    // Callers need two checks: the entry is null when nothing could be drawn, and its Item is null
    // when the drawn name no longer belongs to an item.
    const LootTableEntry* vanished = store.Draw("std", 2, nullptr);
    ASSERT_NE(vanished, nullptr);
    EXPECT_EQ(vanished->Item, nullptr);

    LootExclusions() = {"d"};
    EXPECT_EQ(store.Draw("other", 0, nullptr), nullptr);
}

TEST_F(LootDecks, StoreSurvivesAnArchiveRoundTrip)
{
    MakeItems({{"a", "std", 1}, {"b", "std", 1}, {"c", "std", 1}, {"d", "std", 2}, {"e", "x", 0}});
    Random random(12, 34);
    LootDeckStore store(random);
    store.AddMissingDecks();
    store.Draw("std", 1, nullptr); // a partly drawn deck

    OutputArchive out(64);
    store.Write(out);
    // Copied after store has shuffled and drawn, so both generators stand at the same point when
    // the comparing draws begin.
    Random otherRandom = random;
    LootDeckStore copy(otherRandom);
    // Read replaces the decks instead of merging, so this one must be gone; the size comparison
    // below catches a leftover.
    copy.Decks["stale"][0].TableName = "stale";
    InputArchive in = test::Reopen(out);
    copy.Read(in);
    EXPECT_EQ(in.GetRemaining(), 0u);

    ASSERT_EQ(copy.Decks.size(), store.Decks.size());
    for (const auto& [name, tiers] : store.Decks) {
        ASSERT_EQ(copy.Decks.at(name).size(), tiers.size()) << name;
        for (const auto& [tier, deck] : tiers) {
            const LootDeck& read = copy.Decks.at(name).at(tier);
            // Compared unsorted, because the saved order decides which card comes next.
            EXPECT_EQ(read.Cards, deck.Cards);
            EXPECT_EQ(read.TableName, deck.TableName);
            EXPECT_EQ(read.Tier, deck.Tier);
        }
    }
    // Both go on dealing the same sequence, refills included.
    for (int i = 0; i < 7; ++i) {
        const LootTableEntry* a = store.Draw("std", 1, nullptr);
        const LootTableEntry* b = copy.Draw("std", 1, nullptr);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Item, b->Item) << i;
    }
}

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const OutputArchive& out)
{
    return Bytes(out.GetData(), out.GetData() + out.GetLength());
}

// The stored form of one table with the given tiers, each deck with a version.
Bytes StoreBytes(const std::vector<std::pair<int32_t, uint32_t>>& tiers)
{
    // Field order: table count, table name, tier count, then for each tier its key, the deck
    // version, the deck's own table name and tier, the card count and the card.
    OutputArchive out(64);
    out.WriteVarUInt(1);
    out.WriteString("std");
    out.WriteVarUInt(static_cast<uint32_t>(tiers.size()));
    for (const auto& [tier, version] : tiers) {
        out.WriteRaw4(tier);
        out.WriteVarUInt(version);
        out.WriteString("std");
        out.WriteRaw4(tier);
        out.WriteVarUInt(1);
        out.WriteString("a");
    }
    return BytesOf(out);
}

TEST_F(LootDecks, CorruptStoresAreRejected)
{
    // Both tables hold no tiers, so the repeated table name is what gets refused.
    OutputArchive twoTables(64);
    twoTables.WriteVarUInt(2);
    for (int i = 0; i < 2; ++i) {
        twoTables.WriteString("t");
        twoTables.WriteVarUInt(0);
    }
    OutputArchive hugeCount(8);
    hugeCount.WriteVarUInt(0x7fffffff);
    Bytes truncated = StoreBytes({{1, 0}});
    // From the end, the card takes 2 bytes, the card count 1 and the tier 4, so dropping 5 leaves
    // 2 bytes of the tier.
    truncated.resize(truncated.size() - 5); // ends inside the deck's tier
    OutputArchive nulInCard(64);
    nulInCard.WriteVarUInt(1);
    nulInCard.WriteString("t");
    nulInCard.WriteVarUInt(1);
    nulInCard.WriteRaw4(int32_t(0));
    nulInCard.WriteVarUInt(0);
    nulInCard.WriteString("t");
    nulInCard.WriteRaw4(int32_t(0));
    nulInCard.WriteVarUInt(1);
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after a.
    nulInCard.WriteString(std::string("a\0b", 3));

    const struct
    {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"tier twice", StoreBytes({{1, 0}, {1, 0}}), "Duplicate key in map"},
        {"table twice", BytesOf(twoTables), "Duplicate key in map"},
        {"deck version 1", StoreBytes({{1, 1}}), "Invalid version"},
        {"cut short", truncated, "Unexpected end of stream"},
        {"count beyond the data", BytesOf(hugeCount), "Size invalid or out of range"},
        {"card with a zero byte", BytesOf(nulInCard), "String containing null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Random random;
        LootDeckStore store(random);
        InputArchive in(c.bytes);
        try {
            store.Read(in);
            ADD_FAILURE() << "no error";
        } catch (const InputArchive::CorruptData& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // The same builder with version 0 and a single tier loads, so the refusals above come from the
    // altered bytes. No items exist in this test: Read takes card names without needing them to.
    Random random;
    LootDeckStore store(random);
    InputArchive in(StoreBytes({{1, 0}}));
    store.Read(in);
    EXPECT_EQ(store.Decks.at("std").at(1).Cards, Cards{"a"});
}

} // namespace loot_deck_test
} // namespace qrn
