// Mission objectives, quests and personas: fields, vocabularies and list rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace objective_quest_persona_test {

using test::Element;
using test::FromTemplate;

// Takes each number to its word, then to the enum and back to a number. A missing word would parse
// as KillAny and come back with the wrong number, so gaps and mixed-up words show up.
TEST(MissionObjectiveDefinition, TypeWordsRoundTripAndUnknownOnesAreKillAny)
{
    // 11 is the last known type. A new type needs this bound raised, along with the 12 in the
    // out-of-range check at the end.
    for (int32_t type = 0; type <= 11; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ToNumber(ParseObjectiveType(GetObjectiveTypeName(type))), type);
    }
    struct Case
    {
        const char* Text;
        ObjectiveType Expected;
    };
    // Words must match exactly: neither letter case nor a trailing blank is forgiven, so "Kill"
    // and "kill " both become KillAny, as does an empty text. No error is raised for them.
    for (const Case& c : std::vector<Case>{{"kill", ObjectiveType::Kill},
                                           {"evacuate_auto", ObjectiveType::EvacuateAuto},
                                           {"Kill", ObjectiveType::KillAny},
                                           {"kill ", ObjectiveType::KillAny},
                                           {"", ObjectiveType::KillAny},
                                           {"group", ObjectiveType::Group}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseObjectiveType(c.Text), c.Expected);
    }
    // Numbers just past either end give an empty string, not a null pointer, so a caller can print
    // the result without a check.
    EXPECT_STREQ(GetObjectiveTypeName(12), "");
    EXPECT_STREQ(GetObjectiveTypeName(-1), "");
}

TEST(MissionObjectiveDefinition, FieldsLoadFromTheirElements)
{
    using M = MissionObjectiveDefinition;
    // A case loads its XML under the name "T" and hands the result to its check. Those built with
    // FromTemplate give the template's elements first and the definition's own second.
    test::RunFieldCases<M>({
        {"only a name", Element<M>("T", ""),
         [](const M& d) {
             EXPECT_EQ(d.Type, ObjectiveType::KillAny);
             EXPECT_EQ(d.Count, 0);
             // The mission item takes the definition's name when the XML has no item element at
             // all.
             EXPECT_EQ(d.MissionItem.Name, "T");
             EXPECT_TRUE(d.OnComplete.empty());
             EXPECT_TRUE(d.OnProgress.empty());
         }},
        {"every field",
         Element<M>("T",
                    "<Type>collect</Type><Target>gem</Target><String>s</String><Description>desc</Description>"
                    "<Pointer>arrow</Pointer><Count>3</Count><CanBlockUndock>1</CanBlockUndock>"
                    "<PointerVisibleThroughFOW>t</PointerVisibleThroughFOW><LockedRoom>1</LockedRoom>"
                    "<DisableOpenDoors>1</DisableOpenDoors><DoorIcon>1</DoorIcon><Hidden Reveal=\"true\">false</Hidden>"
                    "<SkipCameraFocus>1</SkipCameraFocus><Reputation>2</Reputation><ExpReward>15</ExpReward>"
                    "<MissionItem><Name>shown</Name><Icon>ic</Icon><Requires>key</Requires><Difficulty>2</Difficulty>"
                    "<Hidden>1</Hidden><Countdown>1</Countdown><ExclusionGroups><Group>a</Group></ExclusionGroups></"
                    "MissionItem>"
                    "<OnComplete><TriggerAlarm/><PlaySound Name=\"ding\"/></OnComplete>"),
         [](const M& d) {
             EXPECT_EQ(d.Type, ObjectiveType::Collect);
             EXPECT_STREQ(d.Target.c_str(), "gem");
             EXPECT_STREQ(d.String.c_str(), "s");
             EXPECT_STREQ(d.Description.c_str(), "desc");
             EXPECT_STREQ(d.Pointer.c_str(), "arrow");
             EXPECT_EQ(d.Count, 3);
             // Several switches share one check, so a failure here does not say which of them was
             // not loaded.
             EXPECT_TRUE(d.CanBlockUndock && d.PointerVisibleThroughFOW && d.LockedRoom && d.DisableOpenDoors);
             EXPECT_TRUE(d.DoorIcon && d.SkipCameraFocus);
             // Hidden and Reveal come from one element, <Hidden Reveal="true">false</Hidden>: the
             // text sets the first and the attribute the second. They are given opposite values so
             // that mixing them up fails.
             EXPECT_FALSE(d.Hidden);
             EXPECT_TRUE(d.Reveal);
             EXPECT_EQ(d.Reputation, 2);
             EXPECT_EQ(d.ExpReward, 15);
             // A Name inside MissionItem beats the definition's own name "T".
             EXPECT_EQ(d.MissionItem.Name, "shown");
             EXPECT_EQ(d.MissionItem.Icon, "ic");
             EXPECT_EQ(d.MissionItem.Requires, "key");
             EXPECT_EQ(d.MissionItem.Difficulty, 2);
             // The item has its own Hidden, true here while the objective's is false, so the
             // loader must not write one into the other.
             EXPECT_TRUE(d.MissionItem.Hidden && d.MissionItem.Countdown);
             EXPECT_EQ(d.MissionItem.ExclusionGroups.count("a"), 1u);
             ASSERT_EQ(d.OnComplete.size(), 2u);
             // Each child element becomes one event in document order, and its tag name picks the
             // type. The Name attribute of PlaySound lands in text1.
             EXPECT_EQ(d.OnComplete[0].type, EventType::TriggerAlarm);
             EXPECT_STREQ(d.OnComplete[1].text1.c_str(), "ding");
         }},
        {"a template's type, groups and events carry over",
         FromTemplate<M>(
             "<Type>group</Type><MissionItem><Name>base_item</Name><ExclusionGroups><Group>a</Group></"
             "ExclusionGroups></MissionItem>"
             "<OnComplete><TriggerAlarm/></OnComplete><OnProgressEvents><OnProgress "
             "Count=\"1\"><StopAlarm/></OnProgress></OnProgressEvents>",
             "<MissionItem><Icon>ic</Icon><ExclusionGroups><Group>b</Group></ExclusionGroups></MissionItem>"),
         [](const M& d) {
             // The second block gives no Type, so the template's "group" must hold and not fall
             // back to KillAny.
             EXPECT_EQ(d.Type, ObjectiveType::Group);
             // The item's name is the definition's own unless the element names one.
             EXPECT_EQ(d.MissionItem.Name, "T");
             EXPECT_EQ(d.MissionItem.Icon, "ic");
             // Exclusion groups are merged: "a" from the template and "b" from the definition.
             // Being a set, it has no order to rely on.
             EXPECT_EQ(d.MissionItem.ExclusionGroups, (std::unordered_set<std::string>{"a", "b"}));
             // The definition has no event elements of its own, so both event lists come from the
             // template unchanged. The next case shows the difference when the elements are
             // present but empty.
             EXPECT_EQ(d.OnComplete.size(), 1u);
             EXPECT_EQ(d.OnProgress.size(), 1u);
         }},
        {"empty event lists clear the template's",
         FromTemplate<M>("<OnComplete><TriggerAlarm/></OnComplete><OnProgressEvents><OnProgress><StopAlarm/></"
                         "OnProgress></OnProgressEvents>",
                         "<OnComplete/><OnProgressEvents/>"),
         [](const M& d) {
             // An empty OnComplete or OnProgressEvents element is how a definition drops inherited
             // events. Leaving the element out would keep them, so a loader must tell "absent"
             // from "empty".
             EXPECT_TRUE(d.OnComplete.empty());
             EXPECT_TRUE(d.OnProgress.empty());
         }},
        {"progress stages sort by count, every element from the first stage on",
         Element<M>("T", "<OnProgressEvents><Ignored Count=\"-9\"/><OnProgress Count=\"3\"><TriggerAlarm/></OnProgress>"
                         "<OnProgress Count=\"1\"><StopAlarm/><EndGame/></OnProgress><Stage Count=\"2\"/>"
                         "<OnProgress><KillAll/></OnProgress></OnProgressEvents>"),
         [](const M& d) {
             // Of five children, four become stages. <Ignored> stands before the first OnProgress
             // and is skipped, while <Stage> comes after it and counts despite its different tag.
             // The document order 3, 1, 2, none is sorted to -1, 1, 2, 3.
             ASSERT_EQ(d.OnProgress.size(), 4u);
             // A stage without a Count gets -1, which sorts it ahead of the numbered ones.
             EXPECT_EQ(d.OnProgress[0].Count, -1);
             EXPECT_EQ(d.OnProgress[0].Events[0].type, EventType::KillAll);
             EXPECT_EQ(d.OnProgress[1].Count, 1);
             EXPECT_EQ(d.OnProgress[1].Events.size(), 2u);
             EXPECT_EQ(d.OnProgress[2].Count, 2);
             EXPECT_TRUE(d.OnProgress[2].Events.empty());
             EXPECT_EQ(d.OnProgress[3].Count, 3);
         }},
    });
    // An unknown event fails the load and the error names the offending element, in contrast to an
    // unknown Type word, which quietly becomes KillAny.
    EXPECT_THAT(test::LoadError<M>(Element<M>("T", "<OnComplete><NoSuchEvent/></OnComplete>")),
                ::testing::HasSubstr("NoSuchEvent"));
    // Loads a good entry again after the failed load above, so that the lookup of "T" does not
    // depend on what that failure left behind.
    test::LoadTarget<M>(Element<M>("T", ""));
    EXPECT_NE(MissionObjectiveDefinition::Find("T"), nullptr);
    EXPECT_EQ(MissionObjectiveDefinition::Find("absent"), nullptr);
}

TEST(QuestDefinition, FieldsLoadFromTheirElements)
{
    using Q = QuestDefinition;
    // Quests are mostly plain names of other definitions. None of the names used here is loaded by
    // this test, so reading a quest must not require its targets to exist.
    test::RunFieldCases<Q>({
        {"only a name", Element<Q>("T", ""),
         [](const Q& d) {
             EXPECT_TRUE(d.UnlockedBy.empty());
             // Joined with "or", so a single switch that starts on fails the check, without saying
             // which one.
             EXPECT_FALSE(d.AutoStart || d.HighlightMapConsole || d.ActiveLocked || d.BlocksSpaceMap);
         }},
        {"every field",
         Element<Q>("T", "<UnlockedBy>q0</UnlockedBy><Encounter>outpost</Encounter><Territory>reach</Territory>"
                         "<Objective>obj</Objective><MapConversation>talk</MapConversation><Pointer>arrow</Pointer>"
                         "<TutorialIndicator>ti</TutorialIndicator><SpaceTutorialIndicator>sti</SpaceTutorialIndicator>"
                         "<HighlightMapConsole>1</HighlightMapConsole><AutoStart> true</AutoStart>"
                         "<ActiveLocked>T</ActiveLocked><BlocksSpaceMap>1</BlocksSpaceMap>"),
         [](const Q& d) {
             EXPECT_STREQ(d.UnlockedBy.c_str(), "q0");
             EXPECT_STREQ(d.Encounter.c_str(), "outpost");
             EXPECT_STREQ(d.Territory.c_str(), "reach");
             EXPECT_STREQ(d.Objective.c_str(), "obj");
             EXPECT_STREQ(d.MapConversation.c_str(), "talk");
             EXPECT_STREQ(d.Pointer.c_str(), "arrow");
             EXPECT_STREQ(d.TutorialIndicator.c_str(), "ti");
             EXPECT_STREQ(d.SpaceTutorialIndicator.c_str(), "sti");
             // AutoStart is written as " true" with a leading blank and ActiveLocked as "T". Both
             // must count as true, so switches are more forgiving than the objective type words.
             EXPECT_TRUE(d.HighlightMapConsole && d.AutoStart && d.ActiveLocked && d.BlocksSpaceMap);
         }},
        {"yes is not true; the template's values stay",
         FromTemplate<Q>("<Territory>reach</Territory><BlocksSpaceMap>1</BlocksSpaceMap>",
                         "<AutoStart>yes</AutoStart>"),
         [](const Q& d) {
             // "yes" is not among the accepted forms. It reads as false and the load goes on, so
             // such a value switches nothing on and gives no warning.
             EXPECT_FALSE(d.AutoStart);
             EXPECT_TRUE(d.BlocksSpaceMap);
             EXPECT_STREQ(d.Territory.c_str(), "reach");
         }},
    });
    // Reads the entry that the last case above left in the table. A case added after it must also
    // give Territory "reach", or this line needs its own load.
    EXPECT_STREQ(QuestDefinition::Get("T").Territory.c_str(), "reach");
}

TEST(PersonaDefinition, FieldsLoadFromTheirElements)
{
    using P = PersonaDefinition;
    // The cases run from bare defaults to a full persona, then cover the two ways of treating a
    // template's conversations: joining them or dropping them.
    test::RunFieldCases<P>({
        {"only a name", Element<P>("T", ""),
         [](const P& d) {
             EXPECT_TRUE(d.FaceWhenTalking);
             EXPECT_FLOAT_EQ(d.TalkSpeed, 1.0f);
             EXPECT_FALSE(d.Recruitable);
             EXPECT_TRUE(d.Conversations.empty());
             // With no categories loaded, the lookup gives a null pointer and not an empty
             // category, so callers must test the result before using it.
             EXPECT_EQ(d.FindLevelCategory("crew"), nullptr);
         }},
        {"every field",
         Element<P>(
             "T",
             "<LocalizedNameId>n</LocalizedNameId><LocalizedFullNameId>fn</LocalizedFullNameId>"
             "<LocalizedDescriptionId>d</LocalizedDescriptionId><LocalizedClassId>c</LocalizedClassId>"
             "<InfoPortrait>p</InfoPortrait><Icon>i</Icon><DeathLoot>dl</DeathLoot>"
             "<TalkSound Speed=\"1.5\">voice</TalkSound><FaceWhenTalking>0</FaceWhenTalking>"
             "<PersonaConversationLevel>lvl</PersonaConversationLevel><Recruitable>1</Recruitable>"
             "<Recruit Cost=\"50\" Reputation=\"-2\" Quest=\"q\" AchievementCounter=\"ac\"/><Station>helm</Station>"
             "<Conversations><Conversation Type=\"Respawn\" ActiveQuest=\"q1\" Level=\"2\">back</Conversation>"
             "<Conversation Type=\"respawn\">lower</Conversation><Conversation>plain</Conversation>"
             "<Conversation Type=\"Quest\">quest_talk</Conversation></Conversations>"
             "<LevelCategories><Levels Type=\"crew\" RecruitLevel=\"2\"><Level Perk=\"p1\"/>"
             "<Level Perk=\"p2\" AchievementCounter=\"c2\"/></Levels><Levels Type=\"bare\" "
             "RecruitLevel=\"3\"/></LevelCategories>"),
         [](const P& d) {
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "n");
             EXPECT_STREQ(d.LocalizedFullNameId.c_str(), "fn");
             EXPECT_STREQ(d.LocalizedDescriptionId.c_str(), "d");
             EXPECT_STREQ(d.LocalizedClassId.c_str(), "c");
             EXPECT_STREQ(d.InfoPortrait.c_str(), "p");
             EXPECT_STREQ(d.Icon.c_str(), "i");
             EXPECT_STREQ(d.DeathLoot.c_str(), "dl");
             EXPECT_STREQ(d.TalkSound.c_str(), "voice");
             // The text of TalkSound is the sound's name and its Speed attribute fills this field,
             // which is 1 when nothing is given.
             EXPECT_FLOAT_EQ(d.TalkSpeed, 1.5f);
             EXPECT_FALSE(d.FaceWhenTalking);
             EXPECT_STREQ(d.PersonaConversationLevel.c_str(), "lvl");
             EXPECT_TRUE(d.Recruitable);
             // The cost and conditions come from attributes of Recruit, while the Recruitable
             // switch is an element of its own. A negative reputation is stored as written.
             EXPECT_EQ(d.RecruitCost, 50);
             EXPECT_EQ(d.RecruitReputation, -2);
             EXPECT_STREQ(d.RecruitQuest.c_str(), "q");
             EXPECT_STREQ(d.RecruitAchievementCounter.c_str(), "ac");
             EXPECT_STREQ(d.Station.c_str(), "helm");
             // Conversations are grouped by type, with one list for each type. at() throws if the
             // type has no list, which also fails the test.
             const auto& respawn = d.Conversations.at(PersonaConversationType::Respawn);
             ASSERT_EQ(respawn.size(), 1u);
             EXPECT_STREQ(respawn[0].Name.c_str(), "back");
             EXPECT_STREQ(respawn[0].ActiveQuest.c_str(), "q1");
             EXPECT_EQ(respawn[0].Level, 2);
             // An unknown type does not fail the load but lands under None. "respawn" in lower
             // case is unknown, so it joins the conversation without a Type, and the two keep
             // their document order.
             const auto& none = d.Conversations.at(PersonaConversationType::None);
             ASSERT_EQ(none.size(), 2u);
             EXPECT_STREQ(none[0].Name.c_str(), "lower");
             // No Level was given, so -1 is stored, which stays distinct from a written level of
             // 0.
             EXPECT_EQ(none[1].Level, -1);
             EXPECT_EQ(d.Conversations.at(PersonaConversationType::Quest).size(), 1u);
             // Returns a pointer to the category, so the ASSERT on null has to come before the
             // fields are read.
             const PersonaLevelCategory* crew = d.FindLevelCategory("crew");
             ASSERT_NE(crew, nullptr);
             EXPECT_EQ(crew->RecruitLevel, 2);
             ASSERT_EQ(crew->Levels.size(), 2u);
             EXPECT_STREQ(crew->Levels[1].Perk.c_str(), "p2");
             EXPECT_STREQ(crew->Levels[1].AchievementCounter.c_str(), "c2");
             const PersonaLevelCategory* bare = d.FindLevelCategory("bare");
             ASSERT_NE(bare, nullptr);
             // A Levels element without children still makes a category, with an empty list and
             // its RecruitLevel of 3.
             EXPECT_TRUE(bare->Levels.empty());
             EXPECT_EQ(bare->RecruitLevel, 3);
             // The type must match in full; "cre", the beginning of "crew", finds nothing.
             EXPECT_EQ(d.FindLevelCategory("cre"), nullptr);
         }},
        {"conversations and categories join the template's",
         FromTemplate<P>("<Conversations><Conversation Type=\"Personal\">first</Conversation></Conversations>"
                         "<LevelCategories><Levels Type=\"crew\"/></LevelCategories>",
                         "<Conversations><Conversation Type=\"Personal\">second</Conversation></Conversations>"
                         "<LevelCategories><Levels Type=\"crew\" RecruitLevel=\"5\"/></LevelCategories>"),
         [](const P& d) {
             const auto& personal = d.Conversations.at(PersonaConversationType::Personal);
             // The same type in template and definition gives one longer list with the template's
             // conversation in front. Code that takes the first entry therefore gets the inherited
             // one.
             ASSERT_EQ(personal.size(), 2u);
             EXPECT_STREQ(personal[0].Name.c_str(), "first");
             // Categories are not merged by type: both "crew" entries stay in the list. The
             // definition's RecruitLevel of 5 is thus stored but hidden from the lookup, which
             // returns the template's entry with 0.
             ASSERT_EQ(d.LevelCategories.size(), 2u);
             // The template's category is found first.
             EXPECT_EQ(d.FindLevelCategory("crew")->RecruitLevel, 0);
         }},
        {"Inherit false keeps only its own conversations",
         FromTemplate<P>(
             "<Conversations><Conversation Type=\"Personal\">first</Conversation></Conversations>",
             "<Conversations Inherit=\"false\"><Conversation Type=\"Quest\">own</Conversation></Conversations>"),
         [](const P& d) {
             // count() is used because at() would throw for the missing key. Inherit="false" must
             // remove the template's Personal list altogether and not leave an empty one behind.
             EXPECT_EQ(d.Conversations.count(PersonaConversationType::Personal), 0u);
             EXPECT_EQ(d.Conversations.at(PersonaConversationType::Quest).size(), 1u);
         }},
    });

    // Local to this test, so its Expected can have a different type from that of the objective
    // test's table.
    struct Case
    {
        const char* Text;
        PersonaConversationType Expected;
    };
    // The empty text, the word "none" and the lower-case "quest" all give None, so the result
    // cannot tell a missing type from a misspelt one. A new type needs a row here, since no loop
    // runs over the enum.
    for (const Case& c : std::vector<Case>{{"", PersonaConversationType::None},
                                           {"none", PersonaConversationType::None},
                                           {"OncePerEncounter", PersonaConversationType::OncePerEncounter},
                                           {"RecruitAskFirst", PersonaConversationType::RecruitAskFirst},
                                           {"RecruitAskRepeat", PersonaConversationType::RecruitAskRepeat},
                                           {"RecruitSuccess", PersonaConversationType::RecruitSuccess},
                                           {"Respawn", PersonaConversationType::Respawn},
                                           {"Personal", PersonaConversationType::Personal},
                                           {"Quest", PersonaConversationType::Quest},
                                           {"quest", PersonaConversationType::None}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParsePersonaConversationType(c.Text), c.Expected);
    }
    // Compares addresses, so both lookups must return the very same stored object and not a copy.
    // It relies on the "T" left in the table by the last field case.
    EXPECT_EQ(PersonaDefinition::Find("T"), &GetPersonaByName("T"));
    // The two lookups differ for an unknown name: Find returns null for the caller to test, while
    // GetPersonaByName returns a reference and has to throw.
    EXPECT_EQ(PersonaDefinition::Find("absent"), nullptr);
    EXPECT_THROW(GetPersonaByName("absent"), std::exception);
}

} // namespace objective_quest_persona_test
} // namespace qrn
