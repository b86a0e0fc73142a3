/*
 * Checks how physical objects and pickups load from XML and how pickup decks are dealt, stored and
 * read back. The field tests pair a piece of XML with checks on the loaded definition, covering
 * defaults, templates and overrides; the tests after them cover what the loader refuses. A
 * definition's deck entries then act as a recipe: Refill puts Count copies of each name into a
 * PickupDeck and shuffles them, and PickupDeckStore draws from the first deck, following a card
 * that names another deck of the same definition. The archive tests compare further draws from a
 * store and its copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/PickupDeck.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Definitions/Items/ItemsFixture.h"

namespace qrn {
namespace pickup_test {

using test::Element;
using test::FromTemplate;
using O = PhysicalObjectDefinition;
using P = PickupDefinition;
using Cards = std::vector<std::string>;

Cards Sorted(Cards cards)
{
    std::sort(cards.begin(), cards.end());
    return cards;
}

TEST(PhysicalObjectDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<O>({
        {"only a name", Element<O>("T", ""),
         [](const O& d) {
             // These are the values an object gets without any child elements, so changing a
             // default alters each definition that leaves the element out.
             EXPECT_FLOAT_EQ(d.GravityFactor, 1.0f);
             EXPECT_EQ(ToNumber(d.CollisionType), 512);
             EXPECT_EQ(ToNumber(d.CollideAgainst), 1024);
             EXPECT_FLOAT_EQ(d.ImpulseThreshold.x, 10.0f);
             EXPECT_FLOAT_EQ(d.ImpulseThreshold.y, 20.0f);
             EXPECT_FLOAT_EQ(d.SpeedThreshold, 10.0f);
             EXPECT_FLOAT_EQ(d.Cooldown, 0.2f);
             EXPECT_FLOAT_EQ(d.Density, 0.0f);
             EXPECT_TRUE(d.CollisionSound.empty() && d.ReplacementWhenStill.empty() && d.Ropes.empty());
             EXPECT_FALSE(d.ContinuousCollisionDetection);
         }},
        {"every child",
         Element<O>(
             "T",
             "<Density>2</Density><Friction>0.5</Friction><LinearDamping>0.1</LinearDamping>"
             "<AngularDamping>0.2</AngularDamping><Restitution>0.3</Restitution>"
             "<GravityFactor>0.5</GravityFactor><CollisionBox>1,2,3,4</CollisionBox>"
             "<CollisionSound ImpulseThreshold=\"5, 6\" SpeedThreshold=\"7\" Cooldown=\"0.4\">clank</CollisionSound>"
             "<CollisionType> hat | debris;nonsense</CollisionType><CollideAgainst>actor</CollideAgainst>"
             "<ReplacementWhenStill>plank_still</ReplacementWhenStill>"
             "<ContinuousCollisionDetection>true</ContinuousCollisionDetection>"
             "<Ropes><Rope Texture=\"rope\" Attach=\"1,2\"/><Rope/></Ropes>"
             "<Visuals><Animation>spin</Animation></Visuals>"
             "<Fade Time=\"1.5\" Delay=\"3\"/><HitForce Factor=\"0.7\" UpConstant=\"50\"/>"),
         [](const O& d) {
             EXPECT_FLOAT_EQ(d.Density, 2.0f);
             EXPECT_FLOAT_EQ(d.Friction, 0.5f);
             EXPECT_FLOAT_EQ(d.LinearDamping, 0.1f);
             EXPECT_FLOAT_EQ(d.AngularDamping, 0.2f);
             EXPECT_FLOAT_EQ(d.Restitution, 0.3f);
             EXPECT_FLOAT_EQ(d.GravityFactor, 0.5f);
             EXPECT_FLOAT_EQ(d.CollisionBox.x, 1.0f);
             EXPECT_FLOAT_EQ(d.CollisionBox.height, 4.0f);
             EXPECT_EQ(d.CollisionSound, "clank");
             EXPECT_FLOAT_EQ(d.ImpulseThreshold.x, 5.0f);
             EXPECT_FLOAT_EQ(d.ImpulseThreshold.y, 6.0f);
             EXPECT_FLOAT_EQ(d.SpeedThreshold, 7.0f);
             EXPECT_FLOAT_EQ(d.Cooldown, 0.4f);
             // The text mixes both separators, blanks and an unknown word: blanks are dropped, and
             // the unknown word adds no flag and does not fail the load.
             EXPECT_EQ(d.CollisionType, CollisionType::Hat | CollisionType::Debris);
             EXPECT_EQ(d.CollideAgainst, CollisionType::Actor);
             EXPECT_EQ(d.ReplacementWhenStill, "plank_still");
             EXPECT_TRUE(d.ContinuousCollisionDetection);
             ASSERT_EQ(d.Ropes.size(), 2u);
             EXPECT_EQ(d.Ropes[0].Texture, "rope");
             EXPECT_FLOAT_EQ(d.Ropes[0].Attach.y, 2.0f);
             // A Rope element without attributes still adds a rope, with an empty texture.
             EXPECT_EQ(d.Ropes[1].Texture, "");
             EXPECT_STREQ(d.Visuals.Animation.c_str(), "spin");
             EXPECT_FLOAT_EQ(d.FadeTime, 1.5f);
             EXPECT_FLOAT_EQ(d.FadeDelay, 3.0f);
             EXPECT_FLOAT_EQ(d.HitForceFactor, 0.7f);
             EXPECT_FLOAT_EQ(d.HitForceUpConstant, 50.0f);
         }},
        {"a bare CollisionSound keeps the thresholds",
         FromTemplate<O>("<CollisionSound SpeedThreshold=\"3\" Cooldown=\"1\">thud</CollisionSound>",
                         "<CollisionSound>clank</CollisionSound>"),
         [](const O& d) {
             // The template gives thud, 3 and 1, and the child replaces only the text. A missing
             // attribute leaves the inherited value alone instead of restoring the defaults of 10
             // and 0.2.
             EXPECT_EQ(d.CollisionSound, "clank");
             EXPECT_FLOAT_EQ(d.SpeedThreshold, 3.0f);
             EXPECT_FLOAT_EQ(d.Cooldown, 1.0f);
         }},
        {"a Cooldown without text keeps the sound",
         FromTemplate<O>("<CollisionSound>thud</CollisionSound>", "<CollisionSound Cooldown=\"0.9\"/>"),
         [](const O& d) {
             // The reverse case: an element without text changes only the attributes it has and
             // does not clear the inherited sound.
             EXPECT_EQ(d.CollisionSound, "thud");
             EXPECT_FLOAT_EQ(d.Cooldown, 0.9f);
         }},
        {"ropes append to the template's",
         FromTemplate<O>("<Ropes><Rope Texture=\"a\"/></Ropes>", "<Ropes><Rope Texture=\"b\"/></Ropes>"),
         [](const O& d) {
             // Ropes add up where single values are replaced: the template's rope comes first and
             // the definition's own follows.
             ASSERT_EQ(d.Ropes.size(), 2u);
             EXPECT_EQ(d.Ropes[0].Texture, "a");
             EXPECT_EQ(d.Ropes[1].Texture, "b");
         }},
    });
}

TEST(PickupDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<P>({
        {"only a name", Element<P>("T", ""),
         [](const P& d) {
             EXPECT_TRUE(d.GameObject.empty());
             EXPECT_FLOAT_EQ(d.AmountConstant, 0.0f);
             EXPECT_TRUE(d.Decks.empty());
         }},
        {"amounts and decks",
         Element<P>("T", "<GameObject>crate</GameObject><Amount Constant=\"1\" DensityConstant=\"2\" "
                         "DensityLinear=\"3\" DensityLogarithmic=\"4\"/><Decks><Deck Name=\"main\">"
                         "<Entry Name=\"a\" Count=\" 2\"/><Entry Name=\"b\"/></Deck><Deck Name=\"second\"/></Decks>"),
         [](const P& d) {
             EXPECT_STREQ(d.GameObject.c_str(), "crate");
             EXPECT_FLOAT_EQ(d.AmountConstant, 1.0f);
             EXPECT_FLOAT_EQ(d.AmountDensityConstant, 2.0f);
             EXPECT_FLOAT_EQ(d.AmountDensityLinear, 3.0f);
             EXPECT_FLOAT_EQ(d.AmountDensityLogarithmic, 4.0f);
             ASSERT_EQ(d.Decks.size(), 2u);
             EXPECT_EQ(d.Decks[0].Name, "main");
             ASSERT_EQ(d.Decks[0].Entries.size(), 2u);
             EXPECT_STREQ(d.Decks[0].Entries[0].Name.c_str(), "a");
             // The leading blank in the attribute is accepted. The entry without a Count gets 0,
             // so it stays in the list but deals no card.
             EXPECT_EQ(d.Decks[0].Entries[0].Count, 2);
             EXPECT_EQ(d.Decks[0].Entries[1].Count, 0);
             EXPECT_TRUE(d.Decks[1].Entries.empty());
         }},
        {"decks never come from a template",
         FromTemplate<P>("<GameObject>crate</GameObject><Decks><Deck Name=\"main\"/></Decks>", ""),
         [](const P& d) {
             // The two fields behave differently: GameObject is inherited, while the deck list
             // starts empty, so a pickup built on a template has to list its decks itself.
             EXPECT_STREQ(d.GameObject.c_str(), "crate");
             EXPECT_TRUE(d.Decks.empty());
         }},
        {"an override keeps no decks of the entry it overrides",
         test::WithOverride<P>("<GameObject>crate</GameObject><Decks><Deck Name=\"main\"/></Decks>",
                               "<Amount Constant=\"2\"/>"),
         [](const P& d) {
             // GameObject survives from the overridden entry and the amount comes from the
             // override, but the decks are dropped even though the override lists none.
             EXPECT_STREQ(d.GameObject.c_str(), "crate");
             EXPECT_FLOAT_EQ(d.AmountConstant, 2.0f);
             EXPECT_TRUE(d.Decks.empty());
         }},
        {"an override lists its own decks",
         test::WithOverride<P>("<Decks><Deck Name=\"main\"/></Decks>", "<Decks><Deck Name=\"other\"/></Decks>"),
         [](const P& d) {
             // One deck and not two: the override's list takes the place of the earlier one and is
             // not appended to it, unlike ropes from a template.
             ASSERT_EQ(d.Decks.size(), 1u);
             EXPECT_EQ(d.Decks[0].Name, "other");
         }},
    });
}

// Only decks that can deal nothing but redirections into a cycle are refused;
// a deck that names itself or others beside an ordinary card always ends a draw.
TEST(PickupDefinition, DecksThatOnlyDealIntoACycleAreRejected)
{
    // A deck can end a draw if it is empty, or if an entry with a count above 0 names either no
    // deck or a deck that can itself end. In the cycle with an ordinary card, c deals i, so c can
    // end, then b through c, then a through b, and the load passes. In the case that only leads
    // into a cycle, i has count 0 and does not help, so entry, a and b are all stuck.
    const struct
    {
        const char* name;
        const char* decks;
        const char* deck; // named in the error; null when the load succeeds
    } cases[] = {
        {"two decks",
         "<Deck Name=\"a\"><Entry Name=\"b\" Count=\"1\"/></Deck><Deck Name=\"b\"><Entry Name=\"a\" "
         "Count=\"1\"/></Deck>",
         "a"},
        {"a deck naming only itself", "<Deck Name=\"x\"/><Deck Name=\"self\"><Entry Name=\"self\" Count=\"2\"/></Deck>",
         "self"},
        {"three decks in a ring",
         "<Deck Name=\"i\"><Entry Name=\"loot\" Count=\"1\"/></Deck><Deck Name=\"a\"><Entry Name=\"b\" "
         "Count=\"1\"/></Deck>"
         "<Deck Name=\"b\"><Entry Name=\"c\" Count=\"1\"/></Deck><Deck Name=\"c\"><Entry Name=\"a\" "
         "Count=\"2\"/></Deck>",
         "a"},
        {"a deck dealing only into a cycle",
         "<Deck Name=\"entry\"><Entry Name=\"a\" Count=\"1\"/></Deck><Deck Name=\"a\"><Entry Name=\"b\" "
         "Count=\"1\"/></Deck>"
         "<Deck Name=\"b\"><Entry Name=\"a\" Count=\"1\"/><Entry Name=\"i\" Count=\"0\"/></Deck>",
         "entry"},
        {"a deck naming itself among ordinary cards",
         "<Deck Name=\"x\"/><Deck Name=\"self\"><Entry Name=\"i\" Count=\"3\"/><Entry Name=\"self\" "
         "Count=\"1\"/></Deck>",
         nullptr},
        {"a cycle with an ordinary card on it",
         "<Deck Name=\"a\"><Entry Name=\"b\" Count=\"1\"/></Deck><Deck Name=\"b\"><Entry Name=\"c\" "
         "Count=\"1\"/></Deck>"
         "<Deck Name=\"c\"><Entry Name=\"i\" Count=\"1\"/><Entry Name=\"b\" Count=\"2\"/></Deck>",
         nullptr},
        {"a cycle left through an empty deck",
         "<Deck Name=\"a\"><Entry Name=\"b\" Count=\"1\"/><Entry Name=\"none\" Count=\"1\"/></Deck>"
         "<Deck Name=\"b\"><Entry Name=\"a\" Count=\"1\"/></Deck><Deck Name=\"none\"/>",
         nullptr},
        {"a chain",
         "<Deck Name=\"a\"><Entry Name=\"b\" Count=\"1\"/></Deck><Deck Name=\"b\"><Entry Name=\"c\" "
         "Count=\"1\"/></Deck>"
         "<Deck Name=\"c\"><Entry Name=\"i\" Count=\"1\"/></Deck>",
         nullptr},
        {"a back reference dealt no card",
         "<Deck Name=\"a\"><Entry Name=\"b\" Count=\"1\"/></Deck>"
         "<Deck Name=\"b\"><Entry Name=\"a\" Count=\"0\"/><Entry Name=\"i\" Count=\"1\"/></Deck>",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text stands for a load that succeeded.
        const std::string error =
            test::LoadError<P>(Element<P>("pickup", std::string("<Decks>") + c.decks + "</Decks>"));
        if (!c.deck) {
            EXPECT_EQ(error, "");
            continue;
        }
        // The error names the first stuck deck in listed order, for example entry and not the a or
        // b it leads to.
        EXPECT_NE(error.find(std::string("Pickup decks name each other in a cycle: pickup deck '") + c.deck + "'"),
                  std::string::npos)
            << error;
    }
}

// A count below 0 or above the bound is refused with the file and the entry; 0 deals no card.
TEST(PickupDefinition, EntryCountsOutsideTheBoundsAreRejected)
{
    // Taken from the constant, so the cases follow a changed limit. The limit itself still loads,
    // and one more is the first count refused.
    const std::string bound = std::to_string(P::kMaxDeckEntryCount);
    const std::string above = std::to_string(P::kMaxDeckEntryCount + 1);
    // Both extreme values fit a signed 32-bit integer: -2147483648 is its lowest, and 2000000000
    // is below the highest, 2147483647. They therefore have to fail on the range check, with the
    // number quoted as it was written.
    const struct
    {
        std::string count;
        std::string error; // empty when the load succeeds
    } cases[] = {
        {bound, ""},
        {"0", ""},
        {"-5", "Pickup deck entry count is negative (pickup crates, deck second, entry B, count -5)"},
        {"-2147483648", "Pickup deck entry count is negative (pickup crates, deck second, entry B, count -2147483648)"},
        {above, "Pickup deck entry count out of bounds (pickup crates, deck second, entry B, count " + above +
                    ", at most " + bound + ")"},
        {"2000000000", "Pickup deck entry count out of bounds (pickup crates, deck second, entry B, count 2000000000, "
                       "at most " +
                           bound + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The first deck is valid, so the message has to point at deck second and entry B, not
        // merely at the pickup.
        const std::string error =
            test::LoadError<P>(Element<P>("crates", "<Decks><Deck Name=\"main\"><Entry Name=\"A\" Count=\"1\"/></Deck>"
                                                    "<Deck Name=\"second\"><Entry Name=\"B\" Count=\"" +
                                                        c.count + "\"/></Deck></Decks>"));
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("in file 'test.xml'"), std::string::npos) << error;
        }
    }
}

using PickupDecks = test::ItemsTest;

// The deck main deals three cards, A twice and B once; the entry none has count 0 and must not
// turn up. The deck bonus deals a single X and is where a card carrying its name leads.
const char* const kPickup = "<Decks><Deck Name=\"main\"><Entry Name=\"A\" Count=\"2\"/><Entry Name=\"B\" Count=\"1\"/>"
                            "<Entry Name=\"none\" Count=\"0\"/></Deck>"
                            "<Deck Name=\"bonus\"><Entry Name=\"X\" Count=\"1\"/></Deck></Decks>";

TEST_F(PickupDecks, RefillDealsCountCopiesAndDrawsFromTheBack)
{
    test::LoadElements<P>(Element<P>("supplies", kPickup));
    Random random(21, 22);
    PickupDeck deck;
    deck.DefinitionName = "supplies";
    deck.DeckName = "main";
    deck.Refill(random);
    // Sorted because the shuffle decides the order, and asserted because the lines below read
    // indexes 0 to 2.
    ASSERT_EQ(Sorted(deck.Cards), (Cards{"A", "A", "B"}));

    // A copy is needed, since each draw removes a card from the deck.
    Cards expected = deck.Cards;
    Cards drawn;
    for (int i = 0; i < 3; ++i)
        drawn.push_back(deck.Draw(random));
    EXPECT_EQ(drawn, (Cards{expected[2], expected[1], expected[0]}));
    EXPECT_TRUE(deck.Cards.empty());
    // The fourth draw refills and reshuffles.
    EXPECT_NE(deck.Draw(random), "");
    // Three new cards less the one just drawn.
    EXPECT_EQ(deck.Cards.size(), 2u);

    // First a known definition without such a deck, then an unknown definition with a familiar
    // deck name. Both lose the stale card, and Draw gives an empty name when a refill deals
    // nothing.
    for (const auto& [definition, name] : {std::pair{"supplies", "nothing"}, std::pair{"unknown", "main"}}) {
        PickupDeck unknown;
        unknown.DefinitionName = definition;
        unknown.DeckName = name;
        unknown.Cards = {"stale"};
        unknown.Refill(random);
        EXPECT_TRUE(unknown.Cards.empty());
        EXPECT_EQ(unknown.Draw(random), "");
    }
}

TEST_F(PickupDecks, StoreAddsMissingDecksOnceAndFollowsDeckNames)
{
    test::LoadElements<P>(Element<P>("supplies", kPickup));
    Random random(5, 5);
    PickupDeckStore store(random);
    // A stored deck whose definition is not loaded: AddMissingDecks keeps it, yet drawing from it
    // gives an empty name at the end of this test.
    store.Decks["vanished"].emplace_back().DeckName = "old";
    store.AddMissingDecks();
    ASSERT_EQ(store.Decks.at("supplies").size(), 2u);
    // The decks stand in the definition's order, which matters because DrawPickup starts with the
    // first one.
    EXPECT_EQ(store.Decks.at("supplies")[0].DeckName, "main");
    EXPECT_EQ(store.Decks.at("supplies")[1].DeckName, "bonus");
    EXPECT_EQ(store.Decks.at("supplies")[1].DefinitionName, "supplies");
    EXPECT_EQ(store.Decks.at("supplies")[1].Cards, Cards{"X"});
    EXPECT_TRUE(store.Decks.contains("vanished"));

    // Dealing would advance the generator, so equal states show that the second call shuffled
    // nothing.
    const Random before = random;
    store.AddMissingDecks();
    EXPECT_EQ(store.Decks.at("supplies").size(), 2u);
    EXPECT_EQ(random, before);

    // A card naming the second deck draws from it instead.
    store.Decks.at("supplies")[0].Cards = {"A", "bonus"};
    EXPECT_EQ(store.DrawPickup("supplies"), "X");
    // An emptied deck stays empty until it is drawn from again; the refill is not done ahead of
    // time.
    EXPECT_TRUE(store.Decks.at("supplies")[1].Cards.empty());
    EXPECT_EQ(store.DrawPickup("supplies"), "A");

    EXPECT_EQ(store.DrawPickup("unknown"), "");
    EXPECT_EQ(store.DrawPickup("vanished"), "");
}

// Mostly redirections back into itself: every draw still ends with the
// ordinary card, however the refills fall.
TEST_F(PickupDecks, ADeckNamingItselfAlwaysDealsItsOrdinaryCard)
{
    // A full deck has 7 cards, one i and six self. At worst, i was taken first from a fresh deck,
    // so six self cards are left, and the next refill puts i last: 12 redirections come before the
    // 13th card is i. A limit on redirections has to leave room for that.
    test::LoadElements<P>(Element<P>("echo", "<Decks><Deck Name=\"self\"><Entry Name=\"i\" Count=\"1\"/>"
                                             "<Entry Name=\"self\" Count=\"6\"/></Deck></Decks>"));
    Random random(3, 4);
    PickupDeckStore store(random);
    store.AddMissingDecks();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(store.DrawPickup("echo"), "i") << i;
}

TEST_F(PickupDecks, RedirectionIsBoundedWhenDecksFormACycle)
{
    // Built by hand: the reader rejects such a definition.
    PickupDefinition definition;
    definition.Name = mapped_const_string_ref::Intern("loop");
    definition.Decks = {{"a", {{mapped_const_string_ref::Intern("b"), 1}}},
                        {"b", {{mapped_const_string_ref::Intern("a"), 1}}}};
    Random random;
    PickupDeckStore store(random);
    // These decks carry no names of their own, so their position ties them to the definition:
    // index 0 is a and index 1 is b. Each holds only the other's name, so no ordinary card can
    // come up and the result has to be empty.
    std::vector<PickupDeck> decks(2);
    decks[0].Cards = {"b", "b", "b"};
    decks[1].Cards = {"a", "a", "a"};
    EXPECT_EQ(store.DrawFromDeck(definition, decks, 0), "");
}

TEST_F(PickupDecks, StoreSurvivesAnArchiveRoundTrip)
{
    test::LoadElements<P>(
        Element<P>("supplies", kPickup) +
        Element<P>("rations", "<Decks><Deck Name=\"d\"><Entry Name=\"R\" Count=\"4\"/></Deck></Decks>"));
    Random random(77, 88);
    PickupDeckStore store(random);
    store.AddMissingDecks();
    // Leaves three of the four R cards, so a partly drawn deck is stored as well as full ones.
    store.DrawPickup("rations");

    OutputArchive out(64);
    store.Write(out);
    // Has to be copied after the shuffles and the draw above, so that both stores refill from the
    // same generator state later on.
    Random otherRandom = random;
    PickupDeckStore copy(otherRandom);
    // Indexing alone creates the empty list. Read has to drop it, or the size comparison below
    // fails.
    copy.Decks["stale"];
    InputArchive in(std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetLength()));
    copy.Read(in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    ASSERT_EQ(copy.Decks.size(), store.Decks.size());
    for (const auto& [name, decks] : store.Decks) {
        const auto& read = copy.Decks.at(name);
        ASSERT_EQ(read.size(), decks.size());
        for (std::size_t i = 0; i < decks.size(); ++i) {
            EXPECT_EQ(read[i].DefinitionName, decks[i].DefinitionName);
            EXPECT_EQ(read[i].DeckName, decks[i].DeckName);
            // The exact order counts, not just the contents, since cards are taken from the back.
            EXPECT_EQ(read[i].Cards, decks[i].Cards);
        }
    }
    // The deck main holds 3 cards, so 8 draws use 3, 3 and 2, with two refills. The stored cards
    // decide only the first three results; after that the stores agree only if their generators
    // stay in step.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(store.DrawPickup("supplies"), copy.DrawPickup("supplies")) << i;
}

TEST_F(PickupDecks, CorruptStoresAreRejected)
{
    using Bytes = std::vector<std::uint8_t>;
    // One list per name, each with one deck of the given versions.
    auto bytes = [](const std::vector<std::string>& names, uint32_t listVersion, uint32_t deckVersion) {
        // Field order: name count, then for each name the name itself, the list version, a deck
        // count of 1, the deck version, the definition name, the deck name, the card count and the
        // card.
        OutputArchive out(64);
        out.WriteVarUInt(static_cast<uint32_t>(names.size()));
        for (const std::string& name : names) {
            out.WriteString(name);
            out.WriteVarUInt(listVersion);
            out.WriteVarUInt(1);
            out.WriteVarUInt(deckVersion);
            out.WriteString(name);
            out.WriteString("main");
            out.WriteVarUInt(1);
            out.WriteString("A");
        }
        return Bytes(out.GetData(), out.GetData() + out.GetLength());
    };
    Bytes cut = bytes({"p"}, 0, 0);
    // The 3 bytes dropped are the card count, the length of the card's name and its one letter.
    cut.resize(cut.size() - 3); // ends before the card count
    Bytes manyDecks = bytes({"p"}, 0, 0);
    // Byte 0 is the name count, bytes 1 and 2 are the length and letter of p, and byte 3 is the
    // list version. The value 0x7f still fits one byte of the variable-length form, so nothing
    // after it shifts; it claims 127 decks where only 11 bytes are left.
    manyDecks[4] = 0x7f; // the deck count
    const struct
    {
        const char* name;
        Bytes data;
        const char* error;
    } cases[] = {
        {"deck version 1", bytes({"p"}, 0, 1), "Invalid version"},
        {"list version 1", bytes({"p"}, 1, 0), "Invalid version"},
        {"name twice", bytes({"p", "p"}, 0, 0), "Duplicate key in map"},
        {"cut short", cut, "Unexpected end of stream"},
        {"deck count beyond the data", manyDecks, "Size invalid or out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Random random;
        PickupDeckStore store(random);
        InputArchive in(c.data);
        try {
            store.Read(in);
            // Reached only when Read returns normally. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << "no error";
        } catch (const InputArchive::CorruptData& error) {
            // Matching the whole text keeps the cases apart: a cut stream and an oversized count
            // both lack data but have to be reported differently.
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

} // namespace pickup_test
} // namespace qrn
