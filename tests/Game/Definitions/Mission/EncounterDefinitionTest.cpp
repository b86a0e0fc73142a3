// Encounters: fields, keyword vocabularies, list rules, reinforcement tiers and load errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace encounter_definition_test {

using E = EncounterDefinition;
using test::Element;
using test::FromTemplate;

// Copies each reference's text into a std::string, keeping order and duplicates, so that a loot or
// recruit list can be compared with a literal vector in a single EXPECT_EQ. An empty list gives an
// empty vector.
std::vector<std::string> Names(const std::vector<mapped_const_string_ref>& names)
{
    std::vector<std::string> texts;
    for (const mapped_const_string_ref& name : names)
        texts.push_back(name.str());
    return texts;
}

// Each row is a title, the XML to load and a check run on the loaded encounter. The first row pins
// the defaults, the second writes values that differ from those defaults so that a field which is
// not read cannot pass by luck, and the last two pin what a template and an override leave behind.
TEST(EncounterDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<E>({
        {"only a name", Element<E>("T", ""),
         [](const E& e) {
             EXPECT_EQ(e.MissionType, MissionType::None);
             EXPECT_EQ(e.EvacMode, EvacMode::Farthest);
             EXPECT_EQ(e.GenerationWeight, 1);
             EXPECT_EQ(e.CharacterLimit, 4);
             // Without a SharedLocationName element the field takes the encounter's own name, here
             // T, and is not left empty.
             EXPECT_STREQ(e.SharedLocationName.c_str(), "T");
             EXPECT_EQ(e.SpaceMapUIOffset, AnchorCorner::BottomRight);
             EXPECT_FALSE(e.AlarmActive);
             EXPECT_TRUE(e.AlarmEvents.empty());
             EXPECT_TRUE(e.Reinforcements.empty());
             EXPECT_TRUE(e.MissionObjectives.empty());
         }},
        {"texts, numbers and flags",
         Element<E>(
             "T",
             "<Bundle>base</Bundle><LocalizedNameId>n</LocalizedNameId><LocalizedDescId>d</LocalizedDescId>"
             "<Faction>cowbots</Faction><MissionType>bar</MissionType><SpaceCharacter>trader</SpaceCharacter>"
             "<QuestReplacement Encounter=\"outpost_b\">quest_a</QuestReplacement>"
             "<AchievementUnlocked>ach_x</AchievementUnlocked><ReputationAchievementCounter>rep</"
             "ReputationAchievementCounter>"
             "<SharedLocationName>harbour</SharedLocationName><Evac Mode=\"random\" Amount=\"0.75\"/>"
             "<ExpReward Base=\"20\" Loot=\"-3\"/><IsChallenge>1</IsChallenge><GenerationWeight>5</GenerationWeight>"
             "<SpawnGroup>cowbots</SpawnGroup><CharacterLimit>2</CharacterLimit><Persistent>t</Persistent>"
             "<SkipsTutorial>T</SkipsTutorial><CanRestart>1</CanRestart><DockedFromStart>true</DockedFromStart>"
             "<DisableStartBark>1</DisableStartBark><TurretsActive> 1</TurretsActive>"
             "<Alarm Active=\"1\" ManualSpawnTrigger=\"1\"/>"
             "<Music Tension=\"calm\" Combat=\"fight\" CrossfadeDistance=\"  600.5\"/>"
             "<StartConversation>hello</StartConversation><EndConversation>bye</EndConversation>"
             "<SpaceMapUIOffset>TopRight</SpaceMapUIOffset>"),
         [](const E& e) {
             EXPECT_STREQ(e.Bundle.c_str(), "base");
             EXPECT_STREQ(e.LocalizedNameId.c_str(), "n");
             EXPECT_STREQ(e.LocalizedDescId.c_str(), "d");
             EXPECT_STREQ(e.Faction.c_str(), "cowbots");
             EXPECT_EQ(e.MissionType, MissionType::Bar);
             EXPECT_STREQ(e.SpaceCharacter.c_str(), "trader");
             // One element fills two fields: its text is the quest that has to be completed, and
             // its Encounter attribute is the name to switch to. ResolveEncounterReplacement is
             // tested on the same pair further down.
             EXPECT_STREQ(e.QuestReplacement.c_str(), "quest_a");
             EXPECT_STREQ(e.QuestReplacementEncounter.c_str(), "outpost_b");
             EXPECT_STREQ(e.AchievementUnlocked.c_str(), "ach_x");
             EXPECT_STREQ(e.ReputationAchievementCounter.c_str(), "rep");
             EXPECT_STREQ(e.SharedLocationName.c_str(), "harbour");
             EXPECT_EQ(e.EvacMode, EvacMode::Random);
             EXPECT_FLOAT_EQ(e.EvacAmount, 0.75f);
             EXPECT_EQ(e.ExpRewardBase, 20);
             // A negative reward is kept as written and not raised to zero.
             EXPECT_EQ(e.ExpRewardLoot, -3);
             EXPECT_TRUE(e.IsChallenge);
             EXPECT_EQ(e.GenerationWeight, 5);
             EXPECT_STREQ(e.SpawnGroup.c_str(), "cowbots");
             EXPECT_EQ(e.CharacterLimit, 2);
             // The four flags are written as t, T, 1 and true in the XML, so this line also pins
             // the spellings that count as true.
             EXPECT_TRUE(e.Persistent && e.SkipsTutorial && e.CanRestart && e.DockedFromStart);
             // TurretsActive is written with a blank before the 1, which must not turn the flag
             // off.
             EXPECT_TRUE(e.DisableStartBark && e.TurretsActive);
             // Both alarm flags are attributes of an Alarm element that has no steps in it, so the
             // flags do not depend on a schedule being present.
             EXPECT_TRUE(e.AlarmActive);
             EXPECT_TRUE(e.ManualSpawnTrigger);
             EXPECT_STREQ(e.MusicTension.c_str(), "calm");
             EXPECT_STREQ(e.MusicCombat.c_str(), "fight");
             // The attribute has two leading blanks before 600.5, and the number must still be
             // read.
             EXPECT_FLOAT_EQ(e.CrossfadeDistance, 600.5f);
             EXPECT_STREQ(e.StartConversation.c_str(), "hello");
             EXPECT_STREQ(e.EndConversation.c_str(), "bye");
             EXPECT_EQ(e.SpaceMapUIOffset, AnchorCorner::TopRight);
         }},
        {"a template's values stay where the element is silent",
         FromTemplate<E>("<MissionType>tolva</MissionType><Evac Mode=\"random\"/><CharacterLimit>3</CharacterLimit>"
                         "<SpaceMapUIOffset>TopLeft</SpaceMapUIOffset><SharedLocationName>harbour</SharedLocationName>",
                         "<Evac Amount=\"2\"/>"),
         [](const E& e) {
             EXPECT_EQ(e.MissionType, MissionType::Tolva);
             // Evac merges attribute by attribute. The template gives only Mode and the element
             // only Amount, so the result holds random from the one and 2 from the other.
             EXPECT_EQ(e.EvacMode, EvacMode::Random);
             EXPECT_FLOAT_EQ(e.EvacAmount, 2.0f);
             EXPECT_EQ(e.CharacterLimit, 3);
             // The corner and the shared place are set by every read.
             EXPECT_EQ(e.SpaceMapUIOffset, AnchorCorner::BottomRight);
             // The fallback is the name of the encounter being loaded, so the template's harbour
             // is lost even though the element does not mention the place.
             EXPECT_STREQ(e.SharedLocationName.c_str(), "T");
         }},
        {"an override resets the corner and the shared place",
         test::WithOverride<E>("<SpaceMapUIOffset>TopLeft</SpaceMapUIOffset><SharedLocationName>x</SharedLocationName>"
                               "<GenerationWeight>7</GenerationWeight>",
                               "<SharedLocationName/>"),
         [](const E& e) {
             // The override has no SpaceMapUIOffset, yet the TopLeft of the first read does not
             // survive: a silent second read puts the default corner back.
             EXPECT_EQ(e.SpaceMapUIOffset, AnchorCorner::BottomRight);
             // An element that is present but empty gives an empty text. The fallback to the
             // encounter's name applies only when the element is absent, as in the first row.
             EXPECT_STREQ(e.SharedLocationName.c_str(), "");
             // An ordinary field behaves the other way round: the override says nothing about the
             // weight, so 7 stays.
             EXPECT_EQ(e.GenerationWeight, 7);
         }},
    });
}

// A crew limit below one would leave the crew choice with no place, and one of two billion would make
// as many rows: each is cut into 1 to 32, with one warning naming the file and the encounter.
TEST(EncounterDefinition, ACharacterLimitOutsideItsBoundsIsCutWithAWarning)
{
    // The rows sit on both sides of each bound: 1 and 32 pass unchanged and without a warning,
    // while 0 and 33 are the nearest values that are cut.
    const struct
    {
        const char* text;
        std::int32_t limit;
        // The complete log expected for the row, word for word. An empty list means that the load
        // must log nothing.
        std::vector<std::string> lines;
    } cases[] = {
        {"6", 6, {}},
        {"1", 1, {}},
        {"0", 1, {"Definitions: test.xml: Encounter 'T': CharacterLimit 0 admits no crew; 1 is used"}},
        {"-3", 1, {"Definitions: test.xml: Encounter 'T': CharacterLimit -3 admits no crew; 1 is used"}},
        {"32", 32, {}},
        {"33",
         32,
         {"Definitions: test.xml: Encounter 'T': CharacterLimit 33 is more crew places than the 32 a mission "
          "offers; 32 is used"}},
        {"2000000000",
         32,
         {"Definitions: test.xml: Encounter 'T': CharacterLimit 2000000000 is more crew places than the 32 a "
          "mission offers; 32 is used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Warnings are forgotten before each row, so that the lines a row captures do not depend
        // on what the rows before it have already reported.
        ForgetContentWarnings();
        // The capture has to be open before the load, because the warning is given while the
        // encounter is read and not when CharacterLimit is looked at later.
        testing::LogCapture log;
        const E& e =
            test::LoadTarget<E>(test::Element<E>("T", std::string("<CharacterLimit>") + c.text + "</CharacterLimit>"));
        EXPECT_EQ(e.CharacterLimit, c.limit);
        // Comparing the whole list catches a missing warning, a repeated one and a stray one
        // alike. For the text 33 the limit must be 32 and the log must hold exactly one line.
        EXPECT_EQ(log.Lines(), c.lines);
    }
}

// Three vocabularies are checked, and they differ in where an unknown word ends: a mission type
// becomes None, an evac mode becomes Deepest and a reinforcement position becomes Random. Changing
// one fallback to match another would break the rows below.
TEST(EncounterDefinition, KeywordsCompareWholeAndWithCase)
{
    struct Case
    {
        const char* Mission;
        MissionType Expected;
    };
    for (const Case& c : std::vector<Case>{{"none", MissionType::None},
                                           {"tolva", MissionType::Tolva},
                                           {"bar", MissionType::Bar},
                                           {"None", MissionType::None},
                                           {"Tolva", MissionType::None},
                                           {"tolva ", MissionType::None},
                                           {"", MissionType::None}}) {
        SCOPED_TRACE(c.Mission);
        // The template says bar, so a None result shows that the written word replaced the
        // template's value. Tolva with a capital, tolva with a trailing blank and the empty text
        // all end at None; none of them leaves bar standing.
        const E& e = test::LoadTarget<E>(FromTemplate<E>("<MissionType>bar</MissionType>",
                                                         std::string("<MissionType>") + c.Mission + "</MissionType>"));
        EXPECT_EQ(e.MissionType, c.Expected);
    }

    struct EvacCase
    {
        // Holds the whole attribute with its leading blank, not just the value, so that the empty
        // string yields an Evac element with no Mode at all. That is a different case from Mode
        // with an empty value.
        const char* Attribute;
        EvacMode Expected;
    };
    // The template's mode is random; an absent Mode keeps it.
    for (const EvacCase& c : std::vector<EvacCase>{{"", EvacMode::Random},
                                                   {" Mode=\"farthest\"", EvacMode::Farthest},
                                                   {" Mode=\"deepest\"", EvacMode::Deepest},
                                                   {" Mode=\" random \"", EvacMode::Random},
                                                   {" Mode=\"sideways\"", EvacMode::Deepest},
                                                   {" Mode=\"Random\"", EvacMode::Deepest},
                                                   {" Mode=\"\"", EvacMode::Farthest},
                                                   {" Mode=\"random deepest\"", EvacMode::Farthest}}) {
        SCOPED_TRACE(c.Attribute);
        // Three outcomes besides the known words are told apart here: an absent Mode keeps the
        // template's random, a single unknown word such as sideways or Random gives Deepest, and
        // an empty value or two words in one value give Farthest.
        const E& e =
            test::LoadTarget<E>(FromTemplate<E>("<Evac Mode=\"random\"/>", std::string("<Evac") + c.Attribute + "/>"));
        EXPECT_EQ(e.EvacMode, c.Expected);
    }

    struct PositionCase
    {
        const char* Attribute;
        ReinforcementPosition Expected;
    };
    for (const PositionCase& c : std::vector<PositionCase>{{"", ReinforcementPosition::Random},
                                                           {" Position=\"nearest\"", ReinforcementPosition::Nearest},
                                                           {" Position=\"farthest\"", ReinforcementPosition::Farthest},
                                                           {" Position=\"Nearest\"", ReinforcementPosition::Random},
                                                           {" Position=\"random\"", ReinforcementPosition::Random}}) {
        SCOPED_TRACE(c.Attribute);
        // Tier, StartUnits and RoundUnits are written in every row because a tier without them
        // stops the load, as MissingRequiredAttributesStopTheLoad checks. Only the Position part
        // varies.
        const E& e = test::LoadTarget<E>(
            Element<E>("T", std::string("<Reinforcements><Tier Tier=\"1\" StartUnits=\"1\" RoundUnits=\"1\"") +
                                c.Attribute + "/></Reinforcements>"));
        ASSERT_EQ(e.Reinforcements.size(), 1u);
        // Nearest with a capital is not recognised and ends at Random, the same result as leaving
        // the attribute out.
        EXPECT_EQ(e.Reinforcements[0].Position, c.Expected);
    }
    // Calls the parser directly, without any XML around it, to show that the word alone decides
    // the result.
    EXPECT_EQ(ParseMissionType("tolva"), MissionType::Tolva);
}

TEST(EncounterDefinition, AlarmScheduleKeepsTheKnownStepsInOrder)
{
    // The element's schedule replaces the template's and does not extend it: the six known steps
    // are all that is expected, where keeping the template's Stop would make seven. Plain text,
    // the XML comment and the Unknown element are passed over without ending the list.
    const E& e = test::LoadTarget<E>(FromTemplate<E>(
        "<Alarm><Stop/></Alarm>",
        "<Alarm>text<WaitForAlarm/><!-- note --><Reinforcements Tier=\"2\" Label=\"wave\"/><Unknown Time=\"4\"/>"
        "<Timer Time=\"3\"/><SelfDestruct/><WakeTurrets Label=\"w\"/><Stop/></Alarm>"));
    struct Step
    {
        AlarmEventType Type;
        // One number serves different steps: it is the Tier of a Reinforcements step and the Time
        // of a Timer step. Steps that have neither expect 0.
        int32_t Value;
        const char* Label;
    };
    const std::vector<Step> expected = {
        {AlarmEventType::WaitForAlarm, 0, ""}, {AlarmEventType::Reinforcements, 2, "wave"},
        {AlarmEventType::Timer, 3, ""},        {AlarmEventType::SelfDestruct, 0, ""},
        {AlarmEventType::WakeTurrets, 0, "w"}, {AlarmEventType::Stop, 0, ""}};
    // The sizes must agree before the loop, since it indexes both lists with the same i.
    ASSERT_EQ(e.AlarmEvents.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e.AlarmEvents[i].Type, expected[i].Type);
        EXPECT_EQ(e.AlarmEvents[i].Value, expected[i].Value);
        EXPECT_EQ(e.AlarmEvents[i].Label, expected[i].Label);
    }
    // No Alarm element: the template's schedule stays.
    const E& inherited = test::LoadTarget<E>(FromTemplate<E>("<Alarm><Timer Time=\"2\"/></Alarm>", ""));
    // This differs from an Alarm element with steps of its own, which drops the template's
    // schedule as checked above.
    ASSERT_EQ(inherited.AlarmEvents.size(), 1u);
    EXPECT_EQ(inherited.AlarmEvents[0].Value, 2);
}

// Covers the defaults of a tier, the copying of entries between tiers, lookup by key, and the
// difference between a replaced, a cleared and a lone list.
TEST(EncounterDefinition, ReinforcementTiers)
{
    // Four tiers are written over a template that has only tier 9. The fourth repeats key 1 with
    // other units, which lets the later checks tell the first match from the last.
    const E& e = test::LoadTarget<E>(FromTemplate<E>(
        "<Reinforcements><Tier Tier=\"9\" StartUnits=\"1\" RoundUnits=\"1\"/></Reinforcements>",
        "<Reinforcements>"
        "<Tier Tier=\"1\" StartUnits=\"2.5\" RoundUnits=\"0.5\"><Entry Name=\"grunt\" Max=\"2\"/><Entry "
        "Name=\"brute\"/></Tier>"
        "<Tier Tier=\"2\" DisplayTier=\"4\" Doors=\"3\" StartUnits=\"3\" RoundUnits=\"1\" SpecificPriority=\"-5\"/>"
        "<Tier Tier=\"3\" StartUnits=\"1\" RoundUnits=\"1\"><Entry Name=\"sniper\"/></Tier>"
        "<Tier Tier=\"1\" StartUnits=\"9\" RoundUnits=\"9\"/>"
        "</Reinforcements>"));
    ASSERT_EQ(e.Reinforcements.size(), 4u);
    const ReinforcementTier& first = e.Reinforcements[0];
    // DisplayTier follows Tier when it is not written, so key 1 is shown as 1. The second tier
    // writes 4 beside key 2 to show that the two can differ.
    EXPECT_EQ(first.DisplayTier, 1);
    EXPECT_EQ(first.Doors, 1);
    EXPECT_FLOAT_EQ(first.StartUnits, 2.5f);
    EXPECT_FLOAT_EQ(first.RoundUnits, 0.5f);
    // The value for a tier without SpecificPriority is the largest 32-bit signed integer, so no
    // written priority can be above it.
    EXPECT_EQ(first.SpecificPriority, 2147483647);
    ASSERT_EQ(first.Entries.size(), 2u);
    EXPECT_EQ(first.Entries[0].Max, 2);

    const ReinforcementTier& second = e.Reinforcements[1];
    EXPECT_EQ(second.DisplayTier, 4);
    EXPECT_EQ(second.Doors, 3);
    EXPECT_EQ(second.SpecificPriority, -5);
    // Written without children: the entries of the tier before it.
    ASSERT_EQ(second.Entries.size(), 2u);
    EXPECT_STREQ(second.Entries[1].Name.c_str(), "brute");
    ASSERT_EQ(e.Reinforcements[2].Entries.size(), 1u);
    // The copy comes from the tier directly before it in the document. This tier has key 1, yet it
    // holds sniper from the third tier and not grunt and brute from the first one with the same
    // key.
    EXPECT_STREQ(e.Reinforcements[3].Entries[0].Name.c_str(), "sniper");

    // The first tier of a key wins; an unknown key gets the shared empty tier.
    EXPECT_EQ(&e.GetReinforcements(1), &first);
    EXPECT_EQ(&e.GetReinforcements(3), &e.Reinforcements[2]);
    // Key 9 existed only in the template's list, so finding nothing here also proves that the
    // element's list replaced it.
    const ReinforcementTier& none = e.GetReinforcements(9);
    EXPECT_EQ(none.Tier, 0);
    // A loaded tier without a Doors attribute has 1 door, whereas the empty tier has 0, so code
    // that asks for an unknown key gets nothing to spawn through.
    EXPECT_EQ(none.Doors, 0);
    EXPECT_FLOAT_EQ(none.StartUnits, 0.0f);
    EXPECT_TRUE(none.Entries.empty());
    // Another unknown key must lead to the very same object, which shows that no new empty tier is
    // made per call.
    EXPECT_EQ(&none, &e.GetReinforcements(-1));

    // An empty Reinforcements element is still a list, one with no tiers, so it wipes the
    // template's tier 9.
    const E& cleared = test::LoadTarget<E>(FromTemplate<E>(
        "<Reinforcements><Tier Tier=\"9\" StartUnits=\"1\" RoundUnits=\"1\"/></Reinforcements>", "<Reinforcements/>"));
    EXPECT_TRUE(cleared.Reinforcements.empty());
    // A lone first tier without children has no entries to copy.
    const E& lone = test::LoadTarget<E>(
        Element<E>("T", "<Reinforcements><Tier Tier=\"1\" StartUnits=\"1\" RoundUnits=\"1\"/></Reinforcements>"));
    ASSERT_EQ(lone.Reinforcements.size(), 1u);
    EXPECT_TRUE(lone.Reinforcements[0].Entries.empty());
}

TEST(EncounterDefinition, ObjectivesLootAndRecruits)
{
    test::RunFieldCases<E>({
        {"objective groups count empty groups too",
         FromTemplate<E>(
             "<MissionObjectives><Group><Objective Name=\"old\"/></Group></MissionObjectives>",
             "<MissionObjectives><Group/><Group><Objective Name=\"kill\"/><Objective Name=\"loot\"/></Group>"
             "<Group><Objective Name=\"leave\"/></Group></MissionObjectives>"),
         [](const E& e) {
             // Objectives are stored in one flat list, each with the index of its group. The
             // template's objective named old is gone, because the element's groups replace the
             // earlier ones.
             ASSERT_EQ(e.MissionObjectives.size(), 3u);
             EXPECT_STREQ(e.MissionObjectives[0].Name.c_str(), "kill");
             // Groups are numbered from 0 in document order. The empty first group uses up 0, so
             // kill and loot are in 1 and leave is in 2; skipping empty groups would shift every
             // number down.
             EXPECT_EQ(e.MissionObjectives[0].Group, 1);
             EXPECT_EQ(e.MissionObjectives[1].Group, 1);
             EXPECT_STREQ(e.MissionObjectives[2].Name.c_str(), "leave");
             EXPECT_EQ(e.MissionObjectives[2].Group, 2);
         }},
        {"loot and recruits follow the template's",
         FromTemplate<E>(
             "<MasterLoot><Loot>a</Loot></MasterLoot><Recruits><Name>r1</Name></Recruits>",
             "<MasterLoot><Loot>b</Loot><Loot>c</Loot></MasterLoot><Recruits Inherit=\"1\"><Name>r2</Name></Recruits>"),
         [](const E& e) {
             // The template's names come first and the element's follow. MasterLoot has no Inherit
             // attribute here while Recruits says 1, so adding to the template's list is also the
             // default.
             EXPECT_EQ(Names(e.MasterLoot), (std::vector<std::string>{"a", "b", "c"}));
             EXPECT_EQ(Names(e.Recruits), (std::vector<std::string>{"r1", "r2"}));
         }},
        {"Inherit false replaces them",
         FromTemplate<E>("<MasterLoot><Loot>a</Loot></MasterLoot><Recruits><Name>r1</Name></Recruits>",
                         "<MasterLoot Inherit=\"false\"><Loot>b</Loot></MasterLoot><Recruits Inherit=\"0\"/>"),
         [](const E& e) {
             EXPECT_EQ(Names(e.MasterLoot), (std::vector<std::string>{"b"}));
             // With Inherit off and no names of its own, the element empties the list, so r1 does
             // not come back.
             EXPECT_TRUE(e.Recruits.empty());
         }},
    });
}

// Each tier row leaves out just one of Tier, StartUnits and RoundUnits, so the attribute named in
// the error can only be the one under test.
TEST(EncounterDefinition, MissingRequiredAttributesStopTheLoad)
{
    struct Case
    {
        std::string Body;
        // The end of the path in the error, counted from the Encounter element. It also labels the
        // row in a failure.
        std::string Path;
    };
    const std::vector<Case> cases = {
        {"<Alarm><Reinforcements/></Alarm>", "Alarm/Reinforcements/@Tier"},
        {"<Alarm><Timer/></Alarm>", "Alarm/Timer/@Time"},
        {"<Reinforcements><Tier StartUnits=\"1\" RoundUnits=\"1\"/></Reinforcements>", "Reinforcements/Tier/@Tier"},
        {"<Reinforcements><Tier Tier=\"1\" RoundUnits=\"1\"/></Reinforcements>", "Reinforcements/Tier/@StartUnits"},
        {"<Reinforcements><Tier Tier=\"1\" StartUnits=\"1\"/></Reinforcements>", "Reinforcements/Tier/@RoundUnits"},
        {"<MissionObjectives><Group><Objective/></Group></MissionObjectives>",
         "MissionObjectives/Group/Objective/@Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // Only the end of the message is compared, so the text in front of the reason may change,
        // but the reason and the full path to the attribute may not.
        EXPECT_THAT(test::LoadError<E>(Element<E>("T", c.Body)),
                    ::testing::EndsWith("reason: Missing attribute: /EncounterDefinitions/Encounter/" + c.Path));
    }
}

TEST(EncounterDefinition, ReplacementByCompletedQuest)
{
    // Several encounters are loaded side by side here, so the table is emptied first. The names
    // missing and unknown must not exist in it for the last rows to mean anything.
    test::ClearTable<E>();
    // The links form a chain from A to B on quest_a and on to C on quest_b, a loop between X and Y
    // on a single quest, and a dead end from G to a name that is not loaded.
    test::LoadElements<E>(Element<E>("A", "<QuestReplacement Encounter=\"B\">quest_a</QuestReplacement>") +
                          Element<E>("B", "<QuestReplacement Encounter=\"C\">quest_b</QuestReplacement>") +
                          Element<E>("C", "") +
                          Element<E>("X", "<QuestReplacement Encounter=\"Y\">loop</QuestReplacement>") +
                          Element<E>("Y", "<QuestReplacement Encounter=\"X\">loop</QuestReplacement>") +
                          Element<E>("G", "<QuestReplacement Encounter=\"missing\">quest_a</QuestReplacement>"));
    struct Case
    {
        const char* Start;
        std::vector<std::string> Completed;
        const char* Expected;
    };
    // Each step depends on the quest of the encounter reached so far. With only quest_b done, A
    // stays A, because A asks for quest_a and the link from B is never reached; with both done the
    // walk goes on through B to C.
    const std::vector<Case> cases = {
        {"A", {}, "A"},
        {"A", {"quest_a"}, "B"},
        {"A", {"quest_a", "quest_b"}, "C"},
        {"A", {"quest_b"}, "A"},
        {"C", {"quest_a", "quest_b"}, "C"},
        // A cycle stops after ten replacements: X, Y, X, ... ends on X.
        {"X", {"loop"}, "X"},
        {"Y", {"loop"}, "Y"},
        // A replacement that names no encounter is where the walk ends.
        {"G", {"quest_a"}, "missing"},
        {"unknown", {"quest_a"}, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Start) + " -> " + c.Expected);
        int asked = 0;
        bool changed = false;
        const mapped_const_string_ref result = ResolveEncounterReplacement(
            mapped_const_string_ref::Intern(c.Start),
            [&](const char* quest) {
                // Counts how often the walk asks about a quest, which the check at the end of the
                // row uses to bound the loop between X and Y.
                ++asked;
                return std::find(c.Completed.begin(), c.Completed.end(), quest) != c.Completed.end();
            },
            &changed);
        EXPECT_STREQ(result.c_str(), c.Expected);
        // The flag tells whether the final name differs from the start, not whether a step was
        // taken. From X, ten replacements lead back to X, so changed must be false. The
        // std::string makes this a comparison of text and not of pointers.
        EXPECT_EQ(changed, std::string(c.Start) != c.Expected);
        // Without a limit the X and Y rows would never return. An even limit also matters to them:
        // after nine steps X would end on Y.
        EXPECT_LE(asked, 10);
    }
}

TEST(EncounterDefinition, TypedLookups)
{
    // The returned reference is ignored on purpose of the test: the lines below must find the
    // encounter by its name alone.
    test::LoadTarget<E>(Element<E>("T", "<CharacterLimit>2</CharacterLimit>"));
    EXPECT_EQ(EncounterDefinition::Get("T").CharacterLimit, 2);
    // Both lookups must lead to one object, so a holder of the shared pointer and a caller of Get
    // see the same data.
    EXPECT_EQ(EncounterDefinition::GetShared("T").get(), &EncounterDefinition::Get("T"));
    // The two lookups treat an absent name differently: GetShared answers with a null pointer that
    // the caller has to check, while Get throws.
    EXPECT_EQ(EncounterDefinition::GetShared("absent"), nullptr);
    EXPECT_THROW(EncounterDefinition::Get("absent"), std::exception);
}

} // namespace encounter_definition_test
} // namespace qrn
