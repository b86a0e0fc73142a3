/*
 * Checks the questions asked about quests: whether one is completed or available, which encounter
 * takes the place of another, and which quests belong to an encounter. The fixture fills the
 * definition tables from small XML elements and builds a log of quest states on them; the tests
 * change that log and then ask. Definitions and states are separate, so some cases remove a state
 * or name an unknown quest to see what each half decides alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Rules/QuestAvailability.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace {

mapped_const_string_ref Intern(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// Quests a, b and c form a chain (c needs b, b needs a); "bound" belongs to the derelict,
// "located" to the outpost's shared location, "free" to no encounter.
class QuestQueriesTest : public ::testing::Test
{
protected:
    // The definitions are loaded before the log is built, since the tests expect a state for each
    // loaded quest. The tables are cleared first and the log is replaced, which lets a test call
    // this again halfway through to start afresh.
    void SetUp() override
    {
        test::ClearTable<QuestDefinition>();
        test::ClearTable<EncounterDefinition>();
        test::LoadElements<QuestDefinition>(
            test::Element<QuestDefinition>("a", "") +
            test::Element<QuestDefinition>("b", "<UnlockedBy>a</UnlockedBy>") +
            test::Element<QuestDefinition>("c", "<UnlockedBy>b</UnlockedBy>") +
            test::Element<QuestDefinition>("bound", "<Encounter>derelict</Encounter>") +
            test::Element<QuestDefinition>("locked", "<Encounter>derelict</Encounter><UnlockedBy>a</UnlockedBy>") +
            test::Element<QuestDefinition>("located", "<Encounter>dock</Encounter>") +
            test::Element<QuestDefinition>("free", ""));
        log = std::make_unique<QuestLog>();
    }
    void TearDown() override
    {
        log.reset();
        test::ClearTable<QuestDefinition>();
        test::ClearTable<EncounterDefinition>();
    }

    // Dereferences what Find returns, so the quest must still have its state in the log; a test
    // that erased one must not ask for it here.
    QuestState::StateType& State(const char* quest) { return *QuestLog::Find(*log, Intern(quest)); }

    static std::vector<std::string> Names(const std::vector<QuestStatePtr>& states)
    {
        std::vector<std::string> names;
        for (const QuestStatePtr& state : states)
            names.push_back(state->Name.str());
        std::sort(names.begin(), names.end());
        return names;
    }

    // An encounter that gives way to `next` once `quest` is completed.
    static void Replace(const char* encounter, const char* quest, const char* next)
    {
        EncounterDefinition& definition = test::Define<EncounterDefinition>(encounter);
        definition.QuestReplacement = Intern(quest);
        definition.QuestReplacementEncounter = Intern(next);
    }

    std::unique_ptr<QuestLog> log;
};

TEST_F(QuestQueriesTest, CompletionAndAvailability)
{
    State("a").Completed = true;
    // "b" loses its state: a definition alone is never completed.
    log->Quests.erase(Intern("b"));
    // A quest is available when it has a definition, is not completed, and its prerequisite, if it
    // names one, is completed. A missing state counts as not completed and does not get in the
    // way, as "b" shows.
    struct Case
    {
        const char* quest;
        bool completed;
        bool available;
    };
    const Case cases[] = {
        {"a", true, false},              // completed
        {"b", false, true},              // no state, prerequisite completed
        {"c", false, false},             // prerequisite not completed
        {"free", false, true},           // no prerequisite
        {"no_such_quest", false, false}, // no definition
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quest);
        EXPECT_EQ(IsQuestCompleted(Intern(c.quest), *log), c.completed);
        EXPECT_EQ(IsQuestAvailable(*log, Intern(c.quest)), c.available);
    }
}

TEST_F(QuestQueriesTest, CompletingAQuestCompletesItsUnfinishedPrerequisites)
{
    CompleteQuestChain(*log, Intern("c"));
    EXPECT_TRUE(State("a").Completed);
    EXPECT_TRUE(State("b").Completed);
    EXPECT_TRUE(State("c").Completed);

    // A completed prerequisite ends the walk; the quests after the named one stay as they are.
    SetUp();
    State("a").Completed = true;
    CompleteQuestChain(*log, Intern("b"));
    EXPECT_TRUE(State("b").Completed);
    EXPECT_FALSE(State("c").Completed);

    // A prerequisite without a state ends it too; an unknown quest changes nothing.
    SetUp();
    log->Quests.erase(Intern("a"));
    CompleteQuestChain(*log, Intern("c"));
    EXPECT_TRUE(State("b").Completed);
    CompleteQuestChain(*log, Intern("no_such_quest"));
    EXPECT_FALSE(State("free").Completed);
}

TEST_F(QuestQueriesTest, ReplacementsAreFollowedWhileTheirQuestsAreCompleted)
{
    Replace("A", "a", "B");
    Replace("B", "b", "C");
    struct Case
    {
        const char* name;
        std::vector<const char*> completed;
        const char* start;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing completed", {}, "A", "A"},       {"the first quest", {"a"}, "A", "B"},
        {"both quests", {"a", "b"}, "A", "C"},     {"only the second quest", {"b"}, "A", "A"},
        {"from the middle", {"a", "b"}, "B", "C"}, {"no definition", {"a"}, "unknown", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& [name, state] : log->Quests)
            state->Completed = false;
        for (const char* quest : c.completed)
            State(quest).Completed = true;
        // The old text shows that out is written in each case, also when nothing is replaced and
        // it just receives the starting name.
        std::string out = "stale";
        // True means that the walk ended on another name than it began with. With only b completed
        // A stays A, because A's own condition is asked first.
        EXPECT_EQ(FollowQuestReplacement(c.start, *log, out), std::string(c.expected) != c.start);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(QuestQueriesTest, AChainOfReplacementsStopsAfterTenSteps)
{
    // E0 gives way to E1, E1 to E2, ... E11 to E12, all unlocked.
    State("a").Completed = true;
    // Twelve links are two more than the walk will take, so it stops at E10 although E10 and E11
    // could still give way.
    for (int i = 0; i < 12; ++i)
        Replace(("E" + std::to_string(i)).c_str(), "a", ("E" + std::to_string(i + 1)).c_str());
    std::string out;
    EXPECT_TRUE(FollowQuestReplacement("E0", *log, out));
    EXPECT_EQ(out, "E10");

    // A loop ends too: X and Y give way to each other; ten steps come back to X.
    Replace("X", "a", "Y");
    Replace("Y", "a", "X");
    // Ten is even, so the loop ends where it began, and the result is false even though steps were
    // taken.
    EXPECT_FALSE(FollowQuestReplacement("X", *log, out));
    EXPECT_EQ(out, "X");
}

TEST_F(QuestQueriesTest, TheQuestsOfAnEncounter)
{
    State("located").Completed = true;
    struct Case
    {
        const char* name;
        const char* location;
        const char* encounter;
        bool availableOnly;
        bool includeUnbound;
        std::vector<std::string> expected;
    };
    // A quest matches if its Encounter names either the encounter or the location, so dock with
    // derelict gives all three. Unbound quests are added on request and must pass the same filter:
    // b and c drop out because their prerequisites are not completed. With both names empty the
    // result is empty, even when unbound quests are asked for.
    const Case cases[] = {
        {"by encounter", "", "derelict", false, false, {"bound", "locked"}},
        {"available only", "", "derelict", true, false, {"bound"}},
        {"by location", "dock", "derelict", false, false, {"bound", "located", "locked"}},
        {"a completed quest is not available", "dock", "", true, false, {}},
        {"with unbound quests", "", "derelict", true, true, {"a", "bound", "free"}},
        {"no names at all", "", "", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(CollectQuestsForEncounter(*log, c.location, c.encounter, c.availableOnly, c.includeUnbound)),
                  c.expected);
    }
}

TEST_F(QuestQueriesTest, TheNextListQueryReplacesTheLastResult)
{
    // The returned reference points at a list that the next query refills, so a caller who needs
    // the result longer has to copy it.
    const std::vector<QuestStatePtr>& forEncounter = CollectQuestsForEncounter(*log, "", "derelict", false, false);
    EXPECT_EQ(Names(forEncounter), (std::vector<std::string>{"bound", "locked"}));
    const std::vector<QuestStatePtr>& available = GetAvailableQuests(*log);
    EXPECT_EQ(&available, &forEncounter);
    // b, c and locked are absent because each waits for a quest that is not completed.
    EXPECT_EQ(Names(forEncounter), (std::vector<std::string>{"a", "bound", "free", "located"}));
}

} // namespace
} // namespace qrn
