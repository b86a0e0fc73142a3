// The ship-generation block of an encounter: fields, list rules and every load check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace level_generation_settings_test {

using E = EncounterDefinition;
using test::Element;
using ::testing::EndsWith;

// The attributes text is pasted straight after the tag name, so a caller must start it with a
// space. " Abstract=\"1\"" gives <GeneratorDefinition Abstract="1">; without the space the tag
// name itself would change.
std::string Generator(const std::string& body, const std::string& attributes = "")
{
    return "<GeneratorDefinition" + attributes + ">" + body + "</GeneratorDefinition>";
}

// The smallest generated layout that passes every check.
const std::string kLayout = "<PatchsetGroup>hulls_small</PatchsetGroup><InnerSize>4 4</InnerSize>"
                            "<OuterSize>8 8</OuterSize><MainRoute Count=\"3\"/>";

// Turns the interned names into plain strings so that a whole list can be compared in one
// EXPECT_EQ against a literal vector. Order and repeats count in that comparison, which the deck
// check needs: three coins must show up as three entries.
std::vector<std::string> Names(const std::vector<mapped_const_string_ref>& names)
{
    std::vector<std::string> texts;
    for (const mapped_const_string_ref& name : names)
        texts.push_back(name.str());
    return texts;
}

// Each case is a label, the XML to load and a check that gets the loaded encounter. Where a value
// was left out of the XML, the check pins its default, so changing a default breaks a case here.
TEST(LevelGenerationSettings, FieldsLoadFromTheirElements)
{
    using L = LevelGenerationSettings;
    test::RunFieldCases<E>({
        {"no generator block keeps the defaults", Element<E>("T", ""),
         [](const E& e) {
             // Without a block the settings object still exists and holds its defaults. No size or
             // route check fires either, although an empty concrete layout would have no main
             // route.
             const L& g = e.GeneratorDefinition;
             // One below 29, which the failure table expects to be refused as an outer size.
             EXPECT_EQ(g.OuterSize.x, 28);
             EXPECT_FLOAT_EQ(g.InnerAreaAlignment.x, 0.5f);
             EXPECT_FLOAT_EQ(g.StartAlignment.x, 0.0f);
             EXPECT_FLOAT_EQ(g.SideConnectionChance, 1.0f);
             EXPECT_FLOAT_EQ(g.LootTier, -1.0f);
             EXPECT_FLOAT_EQ(g.LootMultiplier, 1.0f);
             EXPECT_TRUE(g.DirectActorsTowardEntrance);
             // The name stays empty only because there is no block. The cases below that do have
             // one expect the encounter's own name, "T", here.
             EXPECT_TRUE(g.Name.empty());
         }},
        {"a specific patch reads no layout and needs none",
         Element<E>("T", Generator("<SpecificPatchset>outposts</SpecificPatchset><SpecificPatch>small</SpecificPatch>"
                                   "<InnerSize>5 5</InnerSize><MainRoute Count=\"2\"><Room>r</Room></MainRoute>"
                                   "<HullType>hull_default</HullType><LootTier>2</LootTier>"
                                   "<LootMultiplier>1.5</LootMultiplier><Pickups>deck_a</Pickups>"
                                   "<FowIgnoresDoorMask>t</FowIgnoresDoorMask>")),
         [](const E& e) {
             // Naming a specific patch switches off the layout fields. The XML gives InnerSize 5 5
             // and a main route of 2 with one room, yet size, count and room list must stay 0, 0
             // and empty. Hull, loot, pickups and the door mask switch load regardless, so they
             // have to be read outside the layout branch.
             const L& g = e.GeneratorDefinition;
             EXPECT_STREQ(g.SpecificPatchset.c_str(), "outposts");
             EXPECT_STREQ(g.SpecificPatch.c_str(), "small");
             EXPECT_EQ(g.InnerSize.x, 0);
             EXPECT_EQ(g.MainRouteCount, 0);
             EXPECT_TRUE(g.MainRouteRooms.empty());
             EXPECT_STREQ(g.HullType.c_str(), "hull_default");
             EXPECT_FLOAT_EQ(g.LootTier, 2.0f);
             EXPECT_FLOAT_EQ(g.LootMultiplier, 1.5f);
             EXPECT_STREQ(g.Pickups.c_str(), "deck_a");
             // The element's text is "t", so the short form counts as true just as "1" and "true"
             // do.
             EXPECT_TRUE(g.FowIgnoresDoorMask);
             EXPECT_EQ(g.Name, "T");
         }},
        {"a generated layout with its rooms",
         Element<E>(
             "T",
             Generator("<PatchsetGroup>hulls_small</PatchsetGroup><SideConnectionChance>0.25</SideConnectionChance>"
                       "<InnerSize>4 6</InnerSize><OuterSize>8 12</OuterSize>"
                       "<InnerAreaAlignment>-1 2</InnerAreaAlignment><StartAlignment>0.25 0.75</StartAlignment>"
                       "<ReservedAreas><Area>0 0 2 3</Area><Area>5 5 1 1</Area></ReservedAreas>"
                       "<StartRoom>dock</StartRoom><StartRooms><Room>bridge</Room></StartRooms>"
                       "<MainRoute Count=\"3\"><Room>hall</Room><Room>hall_long</Room></MainRoute>"
                       "<Connectors Count=\"2\"><Room>corridor</Room></Connectors>"
                       "<Annexes Count=\"1000\"><Room>closet</Room></Annexes>"
                       "<InstanceRooms><Room Name=\"vault\" PlacementBias=\"0.5 -1\" PlacementDepthMin=\"2\"/>"
                       "<Room Name=\"brig\"/></InstanceRooms>"
                       "<LockedDoors Min=\"1\" Max=\"3\"/><DirectActorsTowardEntrance>0</DirectActorsTowardEntrance>")),
         [](const E& e) {
             // The values here differ from the defaults wherever the default is pinned above, for
             // example 0.25 against 1.0 for SideConnectionChance, so a field that was not read
             // cannot pass by accident.
             const L& g = e.GeneratorDefinition;
             EXPECT_STREQ(g.PatchsetGroup.c_str(), "hulls_small");
             EXPECT_FLOAT_EQ(g.SideConnectionChance, 0.25f);
             EXPECT_EQ(g.InnerSize.y, 6);
             EXPECT_EQ(g.OuterSize.y, 12);
             // Alignments are clamped to 0..1 on each axis by itself: the XML says "-1 2", so x
             // rises to 0 and y drops to 1. Out-of-range values do not fail the load.
             EXPECT_FLOAT_EQ(g.InnerAreaAlignment.x, 0.0f);
             EXPECT_FLOAT_EQ(g.InnerAreaAlignment.y, 1.0f);
             EXPECT_FLOAT_EQ(g.StartAlignment.y, 0.75f);
             // ASSERT, not EXPECT, because the next check indexes the list and would read past its
             // end if it were empty. The same pattern is used before the other indexed lists.
             ASSERT_EQ(g.ReservedAreas.size(), 2u);
             // The four numbers keep the order in which the element lists them. The extra
             // parentheses are needed because the preprocessor would otherwise split the braced
             // list at its commas into more macro arguments.
             EXPECT_EQ(g.ReservedAreas[0], (std::array<int32_t, 4>{0, 0, 2, 3}));
             // The single StartRoom and the StartRooms list end up in one field, the single one
             // first: "dock" and then "bridge".
             EXPECT_EQ(Names(g.StartRooms), (std::vector<std::string>{"dock", "bridge"}));
             EXPECT_EQ(g.MainRouteCount, 3);
             EXPECT_EQ(Names(g.MainRouteRooms), (std::vector<std::string>{"hall", "hall_long"}));
             EXPECT_EQ(g.ConnectorsCount, 2);
             EXPECT_EQ(Names(g.ConnectorRooms), (std::vector<std::string>{"corridor"}));
             // 1000 is the largest annex count accepted; the failure table expects 1001 to be
             // refused.
             EXPECT_EQ(g.AnnexesCount, 1000);
             ASSERT_EQ(g.InstanceRooms.size(), 2u);
             EXPECT_STREQ(g.InstanceRooms[0].Name.c_str(), "vault");
             // Unlike the alignments, the placement bias is not clamped to 0..1, so -1 survives as
             // written.
             EXPECT_FLOAT_EQ(g.InstanceRooms[0].PlacementBias.y, -1.0f);
             EXPECT_EQ(g.InstanceRooms[0].PlacementDepthMin, 2);
             // The second room gives only its name. Bias and depth fall back to 0 and do not carry
             // over from the room before it.
             EXPECT_FLOAT_EQ(g.InstanceRooms[1].PlacementBias.x, 0.0f);
             EXPECT_EQ(g.InstanceRooms[1].PlacementDepthMin, 0);
             EXPECT_EQ(g.LockedDoorsMin, 1);
             EXPECT_EQ(g.LockedDoorsMax, 3);
             EXPECT_FALSE(g.DirectActorsTowardEntrance);
         }},
        {"spawn lists, placeholders, decks and spawn rates",
         Element<E>(
             "T",
             Generator(
                 kLayout +
                 "<EnemySpawn BaseUnits=\"2.5\" ShipSizeScale=\"0.1\">"
                 "<Entry Name=\"grunt\" Preplaced=\"1\" Priority=\"3\" Min=\"1\" Max=\"4\"/><Entry/></EnemySpawn>"
                 "<BonusSpawn BaseUnits=\"1\"><Entry Name=\"crate\"/></BonusSpawn>"
                 "<Placeholders><Placeholder Name=\"ph_gun\" ReplaceWith=\"rifle\"/>"
                 "<Placeholder Name=\"ph_gun\" ReplaceWith=\"pistol\"/></Placeholders>"
                 "<PlaceholderDecks><Deck Name=\"loot\"><Entry Name=\"coin\" Count=\"3\"/>"
                 "<Entry Name=\"gem\" Count=\"0\"/><Entry Name=\"bomb\" Count=\"-2\"/>"
                 "<Entry Name=\"key\" Count=\"1\"/></Deck><Deck Name=\"loot\"><Entry Name=\"map\" Count=\"1\"/></Deck>"
                 "<Deck Name=\"empty\"/></PlaceholderDecks>"
                 "<SpawnRates><SpawnRate SpawnGroup=\"high\" RoomRate=\"1.5\" Strategy=\"max_distance\"/>"
                 "<SpawnRate SpawnGroup=\"low\" RoomRate=\"-0.2\" RoomMaxCount=\"2\" GlobalMaxCount=\"5\" "
                 "Strategy=\"nearest\"/>"
                 "<SpawnRate/></SpawnRates>")),
         [](const E& e) {
             // This layout starts from kLayout, so the size, patch set and route checks pass and
             // only the lists are under test.
             const L& g = e.GeneratorDefinition;
             ASSERT_EQ(g.EnemySpawn.size(), 2u);
             EXPECT_STREQ(g.EnemySpawn[0].Name.c_str(), "grunt");
             EXPECT_TRUE(g.EnemySpawn[0].Preplaced);
             EXPECT_EQ(g.EnemySpawn[0].Priority, 3);
             EXPECT_EQ(g.EnemySpawn[0].Max, 4);
             // An Entry without attributes is kept as an element with an empty name and a Max of
             // 0. It is neither dropped nor refused, so code that walks the list has to cope with
             // it.
             EXPECT_STREQ(g.EnemySpawn[1].Name.c_str(), "");
             EXPECT_EQ(g.EnemySpawn[1].Max, 0);
             EXPECT_FLOAT_EQ(g.EnemySpawnBaseUnits, 2.5f);
             EXPECT_FLOAT_EQ(g.EnemySpawnShipSizeScale, 0.1f);
             ASSERT_EQ(g.BonusSpawn.size(), 1u);
             EXPECT_FLOAT_EQ(g.BonusSpawnBaseUnits, 1.0f);
             // BonusSpawn gives BaseUnits but no ShipSizeScale, so the scale is 0 and does not
             // pick up the 0.1 of the enemy list.
             EXPECT_FLOAT_EQ(g.BonusSpawnShipSizeScale, 0.0f);
             // Two placeholders share the name ph_gun and the later one wins: "rifle" is replaced
             // by "pistol". Repeats are accepted here, while a repeated spawn rate group fails the
             // load.
             EXPECT_STREQ(g.Placeholders.at(mapped_const_string_ref::Intern("ph_gun")).c_str(), "pistol");
             // A deck is stored expanded, one element per card. Coin with count 3 gives three
             // entries, gem with 0 and bomb with -2 give none, and key gives one. The second deck
             // named "loot" is appended, not swapped in, which adds map for a total of five.
             EXPECT_EQ(Names(g.PlaceholderDecks.at(mapped_const_string_ref::Intern("loot"))),
                       (std::vector<std::string>{"coin", "coin", "coin", "key", "map"}));
             // A deck without entries still gets its key. at() would throw if the loader skipped
             // empty decks.
             EXPECT_TRUE(g.PlaceholderDecks.at(mapped_const_string_ref::Intern("empty")).empty());
             const SpawnRate& high = g.SpawnRates.at(mapped_const_string_ref::Intern("high"));
             // RoomRate is clamped to 0..1: 1.5 becomes 1 here, and -0.2 becomes 0 for the "low"
             // group below.
             EXPECT_FLOAT_EQ(high.RoomRate, 1.0f);
             // Left-out maximum counts are stored as -1, which keeps them apart from a written 0.
             EXPECT_EQ(high.RoomMaxCount, -1);
             EXPECT_EQ(high.GlobalMaxCount, -1);
             EXPECT_EQ(high.Strategy, SpawnRateStrategy::MaxDistance);
             const SpawnRate& low = g.SpawnRates.at(mapped_const_string_ref::Intern("low"));
             EXPECT_FLOAT_EQ(low.RoomRate, 0.0f);
             EXPECT_EQ(low.RoomMaxCount, 2);
             EXPECT_EQ(low.GlobalMaxCount, 5);
             // "nearest" is not a known strategy word. It falls back to Default without failing
             // the load, so a misspelt strategy goes unreported.
             EXPECT_EQ(low.Strategy, SpawnRateStrategy::Default);
             // A SpawnRate without a group is filed under the empty name, which a
             // default-constructed reference looks up. Its rate is 1 when not given.
             EXPECT_FLOAT_EQ(g.SpawnRates.at(mapped_const_string_ref()).RoomRate, 1.0f);
         }},
        {"an abstract block skips the size and route checks",
         Element<E>("T", Generator("<OuterSize>29 29</OuterSize><InnerSize>40 1</InnerSize>", " Abstract=\"true\"")),
         [](const E& e) {
             // Either size would fail a concrete block: 29 is too large for the outer side, and an
             // inner width of 40 exceeds it. Abstract does not lift every check, though; the
             // failure table still expects an abstract block with a connectors count of 0 to be
             // refused.
             EXPECT_EQ(e.GeneratorDefinition.OuterSize.x, 29);
             EXPECT_EQ(e.GeneratorDefinition.InnerSize.x, 40);
         }},
        {"a template's spawn entries stay in front and its specific patch holds",
         test::FromTemplate<E>(
             Generator("<SpecificPatchset>a</SpecificPatchset><SpecificPatch>b</SpecificPatch>"
                       "<EnemySpawn><Entry Name=\"first\"/></EnemySpawn>"),
             Generator("<EnemySpawn><Entry Name=\"second\"/></EnemySpawn><InnerSize>0 0</InnerSize>")),
         [](const E& e) {
             // The first Generator block belongs to the template and the second to the encounter
             // that builds on it. The inherited specific patch also makes the InnerSize of 0 0
             // harmless, since layout fields are then neither read nor checked.
             const L& g = e.GeneratorDefinition;
             // Spawn entries add up across the two blocks, the template's in front. The second
             // block extends the list and does not replace it.
             ASSERT_EQ(g.EnemySpawn.size(), 2u);
             EXPECT_STREQ(g.EnemySpawn[0].Name.c_str(), "first");
             EXPECT_STREQ(g.EnemySpawn[1].Name.c_str(), "second");
             EXPECT_STREQ(g.SpecificPatch.c_str(), "b");
             EXPECT_EQ(g.Name, "T");
         }},
    });
}

// Each case breaks one rule and keeps the rest valid enough for that rule's message to be the one
// reported. When a check is added or moved ahead of another, see that these blocks still reach the
// message they name.
TEST(LevelGenerationSettings, BrokenBlocksFailWithTheirMessage)
{
    // The label member may share the struct's name only while the struct declares no constructor
    // of its own, so keep this a plain aggregate.
    struct Case
    {
        const char* Case;
        std::string Elements;
        std::string Reason;
    };
    // Patch set group and route are valid but both sizes are missing, so each size case appends
    // just the sizes it wants to test. With only OuterSize added, the inner size is still 0 and
    // out of bounds.
    const std::string layoutWithout = "<PatchsetGroup>g</PatchsetGroup><MainRoute Count=\"3\"/>";
    // The size messages quote the outer side, not the inner one: inner 10 10 in outer 8 12 breaks
    // only on x and reports "x = 8", while inner 4 10 in outer 8 9 reports "y = 9". Spawn rate
    // groups must be unique across the block itself, its template and the encounter it overrides,
    // so there is a case for each of the three.
    const std::vector<Case> cases = {
        {"patch without patch set", Element<E>("T", Generator("<SpecificPatch>p</SpecificPatch>")),
         "Both SpecificPatchset and SpecificPatch must be set if either of them are set."},
        {"patch set without patch", Element<E>("T", Generator("<SpecificPatchset>s</SpecificPatchset>" + kLayout)),
         "Both SpecificPatchset and SpecificPatch must be set if either of them are set."},
        {"no inner size", Element<E>("T", Generator(layoutWithout + "<OuterSize>8 8</OuterSize>")),
         "Level inner size out of bounds."},
        {"inner size above 1000", Element<E>("T", Generator(layoutWithout + "<InnerSize>1001 4</InnerSize>")),
         "Level inner size out of bounds."},
        {"outer size 29",
         Element<E>("T", Generator(layoutWithout + "<InnerSize>4 4</InnerSize><OuterSize>29 29</OuterSize>")),
         "Level outer size out of bounds."},
        {"outer size 0",
         Element<E>("T", Generator(layoutWithout + "<InnerSize>4 4</InnerSize><OuterSize>8 0</OuterSize>")),
         "Level outer size out of bounds."},
        {"inner wider than outer",
         Element<E>("T", Generator(layoutWithout + "<InnerSize>10 10</InnerSize><OuterSize>8 12</OuterSize>")),
         "Level inner size is larger than outer size (x = 8)"},
        {"inner taller than outer",
         Element<E>("T", Generator(layoutWithout + "<InnerSize>4 10</InnerSize><OuterSize>8 9</OuterSize>")),
         "Level inner size is larger than outer size (y = 9)"},
        {"no patch set group", Element<E>("T", Generator("<InnerSize>4 4</InnerSize><MainRoute Count=\"3\"/>")),
         "Missing PatchsetGroup entry."},
        {"no main route", Element<E>("T", Generator("<PatchsetGroup>g</PatchsetGroup><InnerSize>4 4</InnerSize>")),
         "MainRoute count out of bounds."},
        {"main route of 1001",
         Element<E>("T",
                    Generator("<PatchsetGroup>g</PatchsetGroup><InnerSize>4 4</InnerSize><MainRoute Count=\"1001\"/>")),
         "MainRoute count out of bounds."},
        {"connectors count 0, even when abstract",
         Element<E>("T", Generator("<Connectors Count=\"0\"/>", " Abstract=\"1\"")), "Connectors count out of bounds."},
        {"connectors without a count", Element<E>("T", Generator(kLayout + "<Connectors/>")),
         "Connectors count out of bounds."},
        {"annexes count 1001", Element<E>("T", Generator(kLayout + "<Annexes Count=\"1001\"/>")),
         "Annexes count out of bounds."},
        {"two spawn rates of one group",
         Element<E>(
             "T",
             Generator(
                 kLayout +
                 "<SpawnRates><SpawnRate SpawnGroup=\"cowbots\"/><SpawnRate SpawnGroup=\"cowbots\"/></SpawnRates>")),
         "Duplicate spawn rates specified: cowbots"},
        {"a spawn rate the template already has",
         test::FromTemplate<E>(
             Generator(kLayout + "<SpawnRates><SpawnRate SpawnGroup=\"cowbots\"/></SpawnRates>"),
             Generator("<SpawnRates><SpawnRate SpawnGroup=\"cowbots\" RoomRate=\"0.5\"/></SpawnRates>")),
         "Duplicate spawn rates specified: cowbots"},
        {"a spawn rate the overridden encounter has",
         test::WithOverride<E>(Generator(kLayout + "<SpawnRates><SpawnRate/></SpawnRates>"),
                               Generator("<SpawnRates><SpawnRate/></SpawnRates>")),
         "Duplicate spawn rates specified: "},
        {"deck without a name", Element<E>("T", Generator(kLayout + "<PlaceholderDecks><Deck/></PlaceholderDecks>")),
         "Missing attribute: /EncounterDefinitions/Encounter/GeneratorDefinition/PlaceholderDecks/Deck/@Name"},
        {"deck entry without a count",
         Element<E>("T", Generator(kLayout +
                                   "<PlaceholderDecks><Deck Name=\"d\"><Entry Name=\"e\"/></Deck></PlaceholderDecks>")),
         "Missing attribute: /EncounterDefinitions/Encounter/GeneratorDefinition/PlaceholderDecks/Deck/Entry/@Count"},
        {"placeholder without its replacement",
         Element<E>("T", Generator(kLayout + "<Placeholders><Placeholder Name=\"p\"/></Placeholders>")),
         "Missing attribute: "
         "/EncounterDefinitions/Encounter/GeneratorDefinition/Placeholders/Placeholder/@ReplaceWith"},
        {"a deck count beyond any map's cells",
         Element<E>("outpost_alpha",
                    Generator(kLayout + "<PlaceholderDecks><Deck Name=\"d\"><Entry Name=\"e\" Count=\"2000000000\"/>"
                                        "</Deck></PlaceholderDecks>")),
         "Placeholder deck entry count out of bounds (encounter outpost_alpha, deck d, entry e, count 2000000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Case);
        // Only the end of the error is compared, so text in front of the reason does not matter.
        // The match still pins what follows it: the case with unnamed spawn rates must end right
        // after "specified: ", which shows that the reported group is the empty name.
        EXPECT_THAT(test::LoadError<E>(c.Elements), EndsWith(c.Reason));
    }
}

// Since a deck is expanded into one element per card, its count decides how much memory the load
// takes. This pins both sides of the limit: the largest count loads in full, and one more is
// refused.
TEST(LevelGenerationSettings, DeckCountUpToTheLargestMapIsKept)
{
    // Taken from the constant, so the test follows the limit when it changes.
    const std::string count = std::to_string(LevelGenerationSettings::kMaxPlaceholderDeckCount);
    const E& e = test::LoadTarget<E>(
        Element<E>("T", Generator(kLayout + "<PlaceholderDecks><Deck Name=\"d\"><Entry Name=\"e\" Count=\"" + count +
                                  "\"/></Deck></PlaceholderDecks>")));
    // One entry with the maximum count must give exactly that many names; a silently shortened
    // deck would fail here.
    EXPECT_EQ(e.GeneratorDefinition.PlaceholderDecks.at(mapped_const_string_ref::Intern("d")).size(),
              size_t(LevelGenerationSettings::kMaxPlaceholderDeckCount));
    // One above the limit. Only the start of the message up to the encounter name is matched,
    // because the deck, entry and count that follow are already pinned by the 2000000000 case.
    EXPECT_THAT(test::LoadError<E>(Element<E>(
                    "T", Generator(kLayout + "<PlaceholderDecks><Deck Name=\"d\"><Entry Name=\"e\" Count=\"" +
                                   std::to_string(LevelGenerationSettings::kMaxPlaceholderDeckCount + 1) +
                                   "\"/></Deck></PlaceholderDecks>"))),
                ::testing::HasSubstr("Placeholder deck entry count out of bounds (encounter T,"));
}

// Guards the copy of the settings, which matters as soon as the type gets a hand-written copy or a
// new list that one could forget.
TEST(LevelGenerationSettings, CopiesCarryEveryList)
{
    const E& e = test::LoadTarget<E>(Element<E>(
        "T", Generator(kLayout +
                       "<PlaceholderDecks><Deck Name=\"d\"><Entry Name=\"e\" Count=\"2\"/></Deck></PlaceholderDecks>"
                       "<SpawnRates><SpawnRate SpawnGroup=\"g\" RoomMaxCount=\"7\"/></SpawnRates>")));
    // Copied by value on purpose; a reference would make the checks below read the original.
    LevelGenerationSettings copy = e.GeneratorDefinition;
    EXPECT_EQ(copy.PlaceholderDecks.at(mapped_const_string_ref::Intern("d")).size(), 2u);
    // 7 differs from the -1 that a left-out count gets, so a spawn rate rebuilt from defaults
    // would not pass. The route count of 3 comes from kLayout.
    EXPECT_EQ(copy.SpawnRates.at(mapped_const_string_ref::Intern("g")).RoomMaxCount, 7);
    EXPECT_EQ(copy.MainRouteCount, 3);
    EXPECT_EQ(copy.Name, "T");
}

} // namespace level_generation_settings_test
} // namespace qrn
