/*
 * Checks random unit picking: the deck that deals its entries out before it starts again, the
 * filling of a budget from patch entries by priority, the limits set per unit name, and the
 * reading of entry lists from XML. The fixture defines three actors of known cost and a group that
 * also names an actor which does not exist. Picks are compared as counts per name, since their
 * order depends on the generator. The deck and XML tests need no definitions and run without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Generation/RandomDeck.h"
#include "Game/Generation/SpawnPick.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Generation/GenerationTestSupport.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace spawn_pick_test {

using test::Advanced;

// Running twenty seeds makes it unlikely that a deck which repeats an entry passes by luck. The
// multiset comparison ignores order but catches a repeat, such as a, a, c.
TEST(RandomDeck, ThreeEntriesDrawnFourTimesGiveEachOnceThenStartAgain)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        RandomDeck<std::string> deck;
        for (const char* name : {"a", "b", "c"})
            deck.Add(name);
        // A copy of the generator is kept so that its later state can be checked: four draws must
        // move it on by exactly four steps, the one that begins the new pass included. A draw that
        // used more or fewer would shift the random results that follow it.
        const Random start(seed, 77);
        Random random = start;
        std::multiset<std::string> pass;
        for (int i = 0; i < 3; ++i)
            pass.insert(deck.Draw(random));
        EXPECT_EQ(pass, (std::multiset<std::string>{"a", "b", "c"})) << seed;
        const std::string fourth = deck.Draw(random);
        EXPECT_TRUE(fourth == "a" || fourth == "b" || fourth == "c");
        EXPECT_EQ(random, Advanced(start, 4)) << seed;
    }
}

TEST(RandomDeck, LowDrawTakesTheFirstRemainingEntry)
{
    // A generator whose first value is 0 gives a = 0: the entry at the cursor.
    Random random(0, 0);
    RandomDeck<int> deck;
    deck.Add(1);
    deck.Add(2);
    EXPECT_EQ(deck.Draw(random), 1);
    EXPECT_EQ(deck.Draw(random), 2);
}

// The costs are chosen for easy sums: grunt 1, brute 3, drone 0. The squad therefore costs 1 + 3 =
// 4, because its member "ghost" has no definition and adds nothing.
class SpawnPickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GroupDefinition>();
        test::LoadElements<ActorDefinition>(test::Element<ActorDefinition>("grunt", "<SpawnCost>1</SpawnCost>") +
                                            test::Element<ActorDefinition>("brute", "<SpawnCost>3</SpawnCost>") +
                                            test::Element<ActorDefinition>("drone", "<SpawnCost>0</SpawnCost>"));
        test::LoadElements<GroupDefinition>(test::Element<GroupDefinition>(
            "squad", "<Entries><Entry>grunt</Entry><Entry>ghost</Entry><Entry>brute</Entry></Entries>"));
    }
    void TearDown() override
    {
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GroupDefinition>();
    }
};

// A max of 0 means no cap of its own: a grunt entry with max 0 is taken four times on a budget of
// 4. Lower priority numbers are served first.
PatchEntry Entry(const char* name, std::int32_t priority = 0, std::int32_t max = 0, bool preplaced = false)
{
    PatchEntry entry;
    entry.Name = mapped_const_string_ref::Intern(name);
    entry.Priority = priority;
    entry.Max = max;
    entry.Preplaced = preplaced;
    return entry;
}

std::map<std::string, int> Counted(const std::vector<mapped_const_string_ref>& names)
{
    std::map<std::string, int> out;
    for (const mapped_const_string_ref name : names)
        ++out[name.c_str()];
    return out;
}

TEST_F(SpawnPickTest, FillByPriorityCases)
{
    const struct
    {
        const char* What;
        std::vector<PatchEntry> Entries;
        // Budget limits the summed cost and Units the number of units, and both hold at once. Free
        // drones would never use up a budget, so there the unit count or the entry's Max has to
        // end the filling.
        float Budget;
        std::int32_t Units;
        std::vector<std::string> Candidates;
        std::map<std::string, int> Names;
        std::size_t Preplaced;
        // How often each entry was taken, by its index in Entries. The list stays empty when
        // nothing is taken at all.
        std::vector<std::int32_t> Uses;
    } cases[] = {
        {"Max 2 caps an entry though budget remains", {Entry("grunt", 0, 2)}, 10.0f, 10, {}, {{"grunt", 2}}, 0, {2}},
        {"a group adds the members that exist", {Entry("squad")}, 4.0f, 2, {}, {{"grunt", 1}, {"brute", 1}}, 0, {1}},
        {"a group that does not fit whole is refused", {Entry("squad")}, 3.0f, 5, {}, {}, 0, {}},
        {"budget 0 takes only free units",
         {Entry("grunt"), Entry("drone", 0, 3)},
         0.0f,
         10,
         {},
         {{"drone", 3}},
         0,
         {0, 3}},
        {"an entry without definitions is never taken", {Entry("ghost")}, 10.0f, 10, {}, {}, 0, {}},
        {"the lowest priority is taken again before higher ones",
         {Entry("brute", 1), Entry("grunt", 0)},
         4.0f,
         10,
         {},
         {{"grunt", 4}},
         0,
         {0, 4}},
        {"higher priorities fill what is left",
         {Entry("brute", 1), Entry("grunt", 0, 1)},
         4.0f,
         10,
         {},
         {{"grunt", 1}, {"brute", 1}},
         0,
         {1, 1}},
        {"the unit count limits", {Entry("drone")}, 0.0f, 2, {}, {{"drone", 2}}, 0, {2}},
        {"a preplaced entry takes each available candidate once",
         {Entry("grunt", 0, 0, true)},
         10.0f,
         10,
         {"grunt", "brute", "grunt"},
         {},
         2,
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<PreplacedCandidate> candidates;
        for (const std::string& name : c.Candidates)
            candidates.push_back({mapped_const_string_ref::InternString(name), true});
        std::vector<std::int32_t> uses;
        SpawnPick pick;
        Random random(3, 4);
        // For the higher priority case, the grunt at priority 0 is capped at 1 and costs 1, which
        // leaves 3 of the budget of 4, just enough for one brute. Without that cap, four grunts
        // use up everything before priority 1 has its turn.
        SpawnPick::FillByPriority(c.Entries, uses, c.Budget, c.Units, pick, nullptr, candidates, random);
        EXPECT_EQ(Counted(pick.names), c.Names);
        EXPECT_EQ(pick.preplaced.size(), c.Preplaced);
        EXPECT_EQ(uses, c.Uses);
        // Preplaced units are recorded as indexes into the candidates and not by name, so the unit
        // count is the sum of both lists. Taking a candidate also clears its available flag, which
        // keeps it from being taken twice.
        std::int32_t units = static_cast<std::int32_t>(pick.names.size() + pick.preplaced.size());
        EXPECT_EQ(pick.count, units);
        EXPECT_LE(pick.total, c.Budget);
        for (const std::int32_t taken : pick.preplaced)
            EXPECT_FALSE(candidates[static_cast<std::size_t>(taken)].available);
    }
}

TEST_F(SpawnPickTest, LimitCacheAsksOncePerNameAndRefusedTriesKeepWhatTheyTook)
{
    std::map<std::string, int> asked;
    // The function gives the limit for a name: one grunt, five of others. It counts its calls
    // through a reference, so the map has to be declared before the cache and outlive it.
    SpawnLimitCache limits([&asked](mapped_const_string_ref name) {
        ++asked[name.c_str()];
        return std::string(name.c_str()) == "grunt" ? 1 : 5;
    });
    const std::vector<PatchEntry> entries = {Entry("squad")};
    std::vector<std::int32_t> uses;
    SpawnPick pick;
    // Budget 1: the squad's brute takes its limit, then the whole try is refused.
    EXPECT_FALSE(SpawnPick::TryEntry(entries, 0, uses, 1.0f, 10, pick, &limits, {}));
    EXPECT_TRUE(uses.empty());
    SpawnPick second;
    EXPECT_TRUE(SpawnPick::TryEntry(entries, 0, uses, 10.0f, 10, second, &limits, {}));
    // The only grunt went to the refused try.
    EXPECT_EQ(Counted(second.names), (std::map<std::string, int>{{"brute", 1}}));
    // Two tries ask once for each name, because the cache holds what is left. "ghost" is not asked
    // about, as it has no definition.
    EXPECT_EQ(asked, (std::map<std::string, int>{{"grunt", 1}, {"brute", 1}}));
    EXPECT_EQ(uses, (std::vector<std::int32_t>{1}));
}

// ReadList appends to the list and passes over elements not called Entry. The flag is read as true
// despite the space in front of it, and attributes left out come out as false or 0.
TEST(PatchEntryList, ReadsEntriesAndKeepsWhatTheListHeld)
{
    test::XmlText xml("<List><Entry Name=\"grunt\" Preplaced=\" true\" Priority=\"2\" Min=\"1\" Max=\"3\"/>"
                      "<Other Name=\"x\"/><Entry Name=\"brute\"/></List>");
    std::vector<PatchEntry> list = {Entry("kept")};
    PatchEntry::ReadList(xml.Root(), list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name, "kept");
    EXPECT_EQ(list[1].Name, "grunt");
    EXPECT_TRUE(list[1].Preplaced);
    EXPECT_EQ(list[1].Priority, 2);
    EXPECT_EQ(list[1].Min, 1);
    EXPECT_EQ(list[1].Max, 3);
    EXPECT_EQ(list[2].Name, "brute");
    EXPECT_FALSE(list[2].Preplaced);
    EXPECT_EQ(list[2].Max, 0);

    test::XmlText empty("<List/>");
    PatchEntry::ReadList(empty.Root(), list);
    EXPECT_EQ(list.size(), 3u);
}

} // namespace spawn_pick_test
} // namespace qrn
