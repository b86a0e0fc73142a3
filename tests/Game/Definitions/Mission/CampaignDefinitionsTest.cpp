// Space locations, outsets and rankings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Definitions/Mission/RankingDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace campaign_definitions_test {

using test::Element;
using test::FromTemplate;

// Turns the references into plain strings so that a whole list, including its order, can be
// compared with literals in one expectation.
std::vector<std::string> Names(const std::vector<mapped_const_string_ref>& names)
{
    std::vector<std::string> texts;
    for (const mapped_const_string_ref& name : names)
        texts.push_back(name.str());
    return texts;
}

// Levels is keyed by string references, so the text has to be interned before the lookup. Reading
// through at means a missing type is not answered with a made-up 0.
int32_t Level(const OutsetCrewMember& member, const char* type)
{
    return member.Levels.at(mapped_const_string_ref::Intern(type));
}

TEST(SpaceLocationDefinition, FieldsLoadFromTheirElements)
{
    using S = SpaceLocationDefinition;
    test::RunFieldCases<S>({
        {"every field",
         Element<S>("T",
                    "<SpaceCharacter>trader</SpaceCharacter><Bundle>base</Bundle>"
                    "<LockedLocalizedNameId>ln</LockedLocalizedNameId><LockedLocalizedDescId>ld</LockedLocalizedDescId>"
                    "<LocalizedNameId>n</LocalizedNameId><LocalizedDescId>d</LocalizedDescId>"
                    "<UnlockConversation>c</UnlockConversation><SpaceMapUIOffset>TopLeft</SpaceMapUIOffset>"),
         [](const S& d) {
             EXPECT_STREQ(d.SpaceCharacter.c_str(), "trader");
             EXPECT_STREQ(d.Bundle.c_str(), "base");
             EXPECT_STREQ(d.LockedLocalizedNameId.c_str(), "ln");
             EXPECT_STREQ(d.LockedLocalizedDescId.c_str(), "ld");
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "n");
             EXPECT_STREQ(d.LocalizedDescId.c_str(), "d");
             EXPECT_STREQ(d.UnlockConversation.c_str(), "c");
             EXPECT_EQ(d.SpaceMapUIOffset, AnchorCorner::TopLeft);
         }},
        {"the corner does not come from the template",
         FromTemplate<S>("<SpaceMapUIOffset>TopLeft</SpaceMapUIOffset><Bundle>base</Bundle>", ""),
         [](const S& d) {
             // Bundle is inherited but the corner is not: without its own element a location goes
             // back to BottomRight, even though the template says TopLeft. Each location that
             // wants another corner must name it itself.
             EXPECT_EQ(d.SpaceMapUIOffset, AnchorCorner::BottomRight);
             EXPECT_STREQ(d.Bundle.c_str(), "base");
         }},
        {"corner words compare with case", Element<S>("T", "<SpaceMapUIOffset>topleft</SpaceMapUIOffset>"),
         [](const S& d) { EXPECT_EQ(d.SpaceMapUIOffset, AnchorCorner::BottomRight); }},
        {"bottom left", Element<S>("T", "<SpaceMapUIOffset>BottomLeft</SpaceMapUIOffset>"),
         [](const S& d) { EXPECT_EQ(d.SpaceMapUIOffset, AnchorCorner::BottomLeft); }},
    });
}

TEST(TerritoryDefinition, FieldsLoadFromTheirElements)
{
    using T = TerritoryDefinition;
    test::RunFieldCases<T>({
        {"every field",
         Element<T>("T", "<Map>reach</Map><LocalizedNameId>n</LocalizedNameId><StartNode>dock</StartNode>"
                         "<Music>music_reach</Music>"),
         [](const T& d) {
             EXPECT_STREQ(d.Map.c_str(), "reach");
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "n");
             EXPECT_STREQ(d.StartNode.c_str(), "dock");
             EXPECT_STREQ(d.Music.c_str(), "music_reach");
         }},
        {"without music", Element<T>("T", "<Map>reach</Map>"), [](const T& d) { EXPECT_TRUE(d.Music.empty()); }},
    });
}

TEST(OutsetDefinition, FieldsLoadFromTheirElements)
{
    using O = OutsetDefinition;
    // Template content shared by the three inheritance cases below. Each list starts with exactly
    // one entry, so a size of 2 means the child's entry was added and a size of 1 that a list was
    // replaced or left alone.
    const std::string base =
        "<Money>10</Money><Crewmates><Crew><Name>old_hand</Name></Crew></Crewmates>"
        "<Items><Item>pistol</Item></Items><CompletedEncounters><Encounter>e0</Encounter></CompletedEncounters>";
    test::RunFieldCases<O>({
        {"every field",
         Element<O>(
             "T",
             "<Money>100</Money><InventorySize>8</InventorySize>"
             "<Crewmates><Crew><Name>gunner</Name><Weapon>rifle</Weapon><Utility1>u1</Utility1><Utility2>u2</Utility2>"
             "<Level Type=\"crew\">3</Level><Level Type=\"crew\">4</Level><Level>9</Level><Level Type=\"\">9</Level>"
             "<Level Type=\"medic\">-1</Level></Crew><Crew><Name>second</Name></Crew></Crewmates>"
             "<Items><Item>pistol</Item><Item>medkit</Item></Items><Hats><Hat>tricorne</Hat></Hats>"
             "<CompletedQuests><Quest>q1</Quest></CompletedQuests>"
             "<CompletedEncounters><Encounter "
             "Reputation=\"2\">e1</Encounter><Encounter>e2</Encounter></CompletedEncounters>"
             "<Territory>reach</Territory><SpaceMapPosition>node_3</SpaceMapPosition>"),
         [](const O& d) {
             EXPECT_EQ(d.Money, 100);
             EXPECT_EQ(d.InventorySize, 8);
             ASSERT_EQ(d.Crew.size(), 2u);
             const OutsetCrewMember& gunner = d.Crew[0];
             EXPECT_STREQ(gunner.Name.c_str(), "gunner");
             EXPECT_STREQ(gunner.Weapon.c_str(), "rifle");
             EXPECT_STREQ(gunner.Utility1.c_str(), "u1");
             EXPECT_STREQ(gunner.Utility2.c_str(), "u2");
             // Five Level elements leave two entries: the one without Type and the one with an
             // empty Type are dropped, and the two for crew share a key.
             EXPECT_EQ(gunner.Levels.size(), 2u);
             // The later of two levels for the same type wins, so 3 is replaced by 4.
             EXPECT_EQ(Level(gunner, "crew"), 4);
             // Negative levels are stored as written and not raised to 0.
             EXPECT_EQ(Level(gunner, "medic"), -1);
             EXPECT_TRUE(d.Crew[1].Levels.empty());
             EXPECT_EQ(Names(d.Items), (std::vector<std::string>{"pistol", "medkit"}));
             EXPECT_EQ(Names(d.Hats), (std::vector<std::string>{"tricorne"}));
             EXPECT_EQ(Names(d.CompletedQuests), (std::vector<std::string>{"q1"}));
             ASSERT_EQ(d.CompletedEncounters.size(), 2u);
             EXPECT_EQ(d.CompletedEncounters[0].Reputation, 2);
             EXPECT_STREQ(d.CompletedEncounters[1].Name.c_str(), "e2");
             // Reputation is optional on an encounter and counts as 0 when left out.
             EXPECT_EQ(d.CompletedEncounters[1].Reputation, 0);
             EXPECT_STREQ(d.Territory.c_str(), "reach");
             EXPECT_STREQ(d.SpaceMapPosition.c_str(), "node_3");
         }},
        {"lists follow the template's",
         FromTemplate<O>(base, "<Crewmates><Crew><Name>new</Name></Crew></Crewmates><Items><Item>rifle</Item></Items>"
                               "<CompletedEncounters><Encounter>e1</Encounter></CompletedEncounters>"),
         [](const O& d) {
             ASSERT_EQ(d.Crew.size(), 2u);
             // The template's entries come first and the child's follow, so code that relies on
             // position sees old_hand at 0 and new at 1.
             EXPECT_STREQ(d.Crew[0].Name.c_str(), "old_hand");
             EXPECT_EQ(Names(d.Items), (std::vector<std::string>{"pistol", "rifle"}));
             EXPECT_EQ(d.CompletedEncounters.size(), 2u);
             // A plain value the child does not mention is inherited as it is.
             EXPECT_EQ(d.Money, 10);
         }},
        {"Inherit false empties only its own list",
         FromTemplate<O>(base, "<Crewmates Inherit=\"false\"><Crew><Name>new</Name></Crew></Crewmates>"
                               "<CompletedEncounters Inherit=\"0\"/>"),
         [](const O& d) {
             ASSERT_EQ(d.Crew.size(), 1u);
             EXPECT_STREQ(d.Crew[0].Name.c_str(), "new");
             // "0" works as false just like the word does. As the element has no children,
             // clearing it leaves the list empty.
             EXPECT_TRUE(d.CompletedEncounters.empty());
             // The flag belongs to the element it stands on: Items has none, so the template's
             // pistol stays while the other two lists are cleared.
             EXPECT_EQ(Names(d.Items), (std::vector<std::string>{"pistol"}));
         }},
        {"completed encounters cleared, crew kept",
         FromTemplate<O>(base,
                         "<CompletedEncounters Inherit=\"false\"><Encounter>e9</Encounter></CompletedEncounters>"),
         [](const O& d) {
             // The template's e0 is dropped first and then the element's own children are read, so
             // the list holds e9 and not nothing.
             ASSERT_EQ(d.CompletedEncounters.size(), 1u);
             EXPECT_STREQ(d.CompletedEncounters[0].Name.c_str(), "e9");
             EXPECT_EQ(d.Crew.size(), 1u);
         }},
    });
    // The whole text must be a number. Spaces on either side, trailing characters, words, an empty
    // text and a lone sign all stop the load instead of giving 0 or the leading 3.
    for (const char* text : {"3 ", " 3", "3;4", "three", "", "+"}) {
        SCOPED_TRACE(text);
        EXPECT_THAT(test::LoadError<O>(Element<O>("T", std::string("<Crewmates><Crew><Level Type=\"crew\">") + text +
                                                           "</Level></Crew></Crewmates>")),
                    ::testing::EndsWith("reason: bad cast"));
    }
}

TEST(RankingDefinition, ThresholdsAndTotals)
{
    using R = RankingDefinition;
    // The totals run over the whole table, which other tests in the process may have filled, so it
    // is emptied first. The next line then shows that an empty table sums to 0.
    test::ClearTable<R>();
    EXPECT_EQ(RankingDefinition::GetTotals().ReputationGold, 0);
    // Base is abstract, and its gold of 1000 is large enough to stand out if it were ever added to
    // the totals.
    test::LoadElements<R>(Element<R>("a", "<Reputation Gold=\"10\" Silver=\"5\"/><Rounds Gold=\"30\" "
                                          "Silver=\"40\"/><Deaths Gold=\"1\" Silver=\"2\"/>") +
                          Element<R>("b", "<Reputation Gold=\"20\" Silver=\"8\"/><Deaths Silver=\"3\"/>") +
                          Element<R>("Base", "<Reputation Gold=\"1000\"/>", " Abstract=\"1\""));
    const R& a = TableOf<R>().Get("a");
    EXPECT_EQ(a.RoundsGold, 30);
    // Silver may be higher than gold, as with 40 against 30 here; the two values are stored as
    // written and not sorted.
    EXPECT_EQ(a.RoundsSilver, 40);
    EXPECT_EQ(a.DeathsGold, 1);
    const R totals = RankingDefinition::GetTotals();
    // 10 from a plus 20 from b. Silver below is 5 + 8 = 13 in the same way.
    EXPECT_EQ(totals.ReputationGold, 30);
    EXPECT_EQ(totals.ReputationSilver, 13);
    // Ranking b has no Rounds element and adds 0, so both round totals equal those of a.
    EXPECT_EQ(totals.RoundsGold, 30);
    EXPECT_EQ(totals.RoundsSilver, 40);
    EXPECT_EQ(totals.DeathsGold, 1);
    // 2 + 3 = 5, while the gold total above stays at 1 because the Deaths element of b gives only
    // Silver.
    EXPECT_EQ(totals.DeathsSilver, 5);
    // The totals are a separate value and are not put into the table, where a later call would
    // count them as one more ranking.
    EXPECT_FALSE(TableOf<R>().Contains(totals.Name.c_str()));
}

TEST(SmartObjectType, WordsCompareWholeAndWithCase)
{
    // Near misses stand beside the real words: lower case, a trailing space and a plural all give
    // None. CoverSingle and CoverPopup show that a longer word is not cut short to Cover.
    const std::vector<std::pair<const char*, SmartObjectType>> cases = {
        {"", SmartObjectType::None},
        {"Cover", SmartObjectType::Cover},
        {"cover", SmartObjectType::None},
        {"CoverSingle", SmartObjectType::CoverSingle},
        {"CoverPopup", SmartObjectType::CoverPopup},
        {"Door", SmartObjectType::Door},
        {"Loot", SmartObjectType::Loot},
        {"Shop", SmartObjectType::Shop},
        {"SpawnPoint", SmartObjectType::SpawnPoint},
        {"ShieldGenerator", SmartObjectType::ShieldGenerator},
        {"Zone", SmartObjectType::Zone},
        {"Turret", SmartObjectType::Turret},
        {"Turret ", SmartObjectType::None},
        {"Turrets", SmartObjectType::None}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseSmartObjectType(text), value);
    }
}

} // namespace campaign_definitions_test
} // namespace qrn
