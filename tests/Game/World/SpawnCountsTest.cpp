/*
 * Checks the bookkeeping that limits how many actors of a definition may be live, in total and
 * under one parent. The fixture loads four definitions with known limits and holds one
 * SpawnCounts; the tests feed it adds and removes, then read the room left, the raw maps, the
 * debug lines or what a removal returns. Parent id 0 means no parent. Bare ids stand in for actors
 * until the last test, which uses real Actor objects and a World.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/SpawnCounts.h"
#include "Game/World/World.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace spawn_counts_test {

mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

Entity::ID Id(std::uint32_t value)
{
    return Entity::ID(value);
}

// {"trio", 7, 10} is actor 10 of definition trio under parent 7. AddActor takes parent, actor,
// name instead, so Apply reorders the fields.
struct Add
{
    const char* definition;
    std::uint32_t parent;
    std::uint32_t actor;
};

// Holds no parent: SpawnCounts has to find it from what it recorded at the add.
struct Remove
{
    const char* definition;
    std::uint32_t actor;
};

// Limits (Total, PerParent): trio (3, 1), pair (9, 2), none (0, 3), single (1, 5).
class SpawnCountsTest : public ::testing::Test
{
protected:
    // The definition table is shared by type and outlives a test, so anything left in it would mix
    // with the four limits loaded here.
    void SetUp() override
    {
        test::ClearTable<ActorDefinition>();
        test::LoadElements<ActorDefinition>(Limits("trio", 3, 1) + Limits("pair", 9, 2) + Limits("none", 0, 3) +
                                            Limits("single", 1, 5));
    }
    void TearDown() override { test::ClearTable<ActorDefinition>(); }

    static std::string Limits(const char* name, int total, int perParent)
    {
        return test::Element<ActorDefinition>(name, "<MaxSpawnCount Total=\"" + std::to_string(total) +
                                                        "\" PerParent=\"" + std::to_string(perParent) + "\"/>");
    }

    // All adds run before the first remove, so one call cannot add an actor again after removing
    // it.
    void Apply(const std::vector<Add>& adds, const std::vector<Remove>& removes = {})
    {
        for (const Add& add : adds)
            counts.AddActor(Id(add.parent), Id(add.actor), Name(add.definition));
        for (const Remove& remove : removes)
            counts.RemoveActor(Id(remove.actor), Name(remove.definition));
    }

    // Every count the maps hold, so two states compare whole.
    std::map<std::string, std::size_t> Snapshot() const
    {
        // "trio/7" holds the parent id of actor 7, "#7/pair" the number of pair children under
        // parent 7. A parent entry with no definitions in it yields no key, so leftovers of that
        // kind need a look at perParent itself.
        std::map<std::string, std::size_t> out;
        for (const auto& [name, actors] : counts.perDefinition) {
            for (const auto& [actor, parent] : actors)
                out[std::string(name.c_str()) + "/" + std::to_string(actor.value)] = parent.value;
        }
        for (const auto& [parent, children] : counts.perParent) {
            for (const auto& [name, set] : children)
                out["#" + std::to_string(parent.value) + "/" + name.c_str()] = set.size();
        }
        return out;
    }

    SpawnCounts counts;
};

// The room left is the smaller of what the total and the asked parent still allow, never below 0;
// for parent 0 only the total counts. With pair (9, 2) and one child under 7, the total leaves 8
// and the parent 1, so the answer is 1.
TEST_F(SpawnCountsTest, RemainingFollowsTheTotalAndPerParentLimits)
{
    struct Case
    {
        const char* name;
        std::vector<Add> adds;
        std::vector<Remove> removes;
        const char* asked;
        std::uint32_t parent;
        std::int32_t expected;
    };
    // Removing parent 7 separates the two limits: its two pair children no longer use up its
    // per-parent room, which is 2 again, while a single child of 7 still takes the whole total of
    // 1. Three live singles would leave 1 - 3 = -2, which has to come out as 0.
    const std::vector<Case> cases = {
        {"nothing live", {}, {}, "trio", 0, 3},
        {"total 3, two live", {{"trio", 0, 10}, {"trio", 0, 11}}, {}, "trio", 0, 1},
        {"per parent 1, one child under the parent", {{"trio", 7, 10}}, {}, "trio", 7, 0},
        {"per parent 1, the child is another parent's", {{"trio", 7, 10}}, {}, "trio", 8, 1},
        {"total below per parent wins", {{"pair", 0, 10}, {"pair", 0, 11}}, {}, "pair", 7, 2},
        {"per parent below total wins", {{"pair", 7, 10}}, {}, "pair", 7, 1},
        {"other definitions do not count", {{"pair", 0, 10}, {"pair", 0, 11}, {"pair", 0, 12}}, {}, "trio", 0, 3},
        {"total 0", {}, {}, "none", 0, 0},
        {"total 0 asked for a parent", {}, {}, "none", 7, 0},
        {"more live than the total is 0, not negative",
         {{"single", 0, 10}, {"single", 0, 11}, {"single", 0, 12}},
         {},
         "single",
         0,
         0},
        {"a removed actor frees its place",
         {{"trio", 0, 10}, {"trio", 0, 11}, {"trio", 0, 12}},
         {{"trio", 11}},
         "trio",
         0,
         1},
        {"a removed child frees its parent's place", {{"trio", 7, 10}}, {{"trio", 10}}, "trio", 7, 1},
        {"a removed parent no longer holds its children",
         {{"pair", 7, 10}, {"pair", 7, 11}, {"trio", 0, 7}},
         {{"trio", 7}},
         "pair",
         7,
         2},
        {"its children still count in the total", {{"single", 7, 10}, {"trio", 0, 7}}, {{"trio", 7}}, "single", 0, 0},
        {"removing under another definition changes nothing", {{"trio", 7, 10}}, {{"pair", 10}}, "trio", 7, 0},
        {"removing an actor never added changes nothing",
         {{"trio", 0, 10}, {"trio", 0, 11}},
         {{"trio", 99}},
         "trio",
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is built once per test, not per case; actors of the previous case would use
        // up the limits of this one.
        counts = SpawnCounts();
        Apply(c.adds, c.removes);
        EXPECT_EQ(counts.GetRemaining(Name(c.asked), Id(c.parent)), c.expected);
    }
}

TEST_F(SpawnCountsTest, AddKeepsParentsAndChildrenApart)
{
    Apply({{"trio", 0, 10}, {"trio", 7, 11}, {"pair", 7, 12}, {"pair", 8, 13}});
    EXPECT_EQ(counts.GetLiveCount(Name("trio")), 2u);
    EXPECT_EQ(counts.GetLiveCount(Name("pair")), 2u);
    // find_value gives a pointer to the stored parent id. An actor without a parent is stored with
    // 0, not left out.
    EXPECT_EQ(counts.perDefinition.at(Name("trio")).find_value(Id(10))->value, 0u);
    EXPECT_EQ(counts.perDefinition.at(Name("trio")).find_value(Id(11))->value, 7u);
    // No per-parent entry for "no parent".
    EXPECT_EQ(counts.perParent.count(Id(0)), 0u);
    EXPECT_EQ(counts.GetChildCount(Id(7), Name("trio")), 1u);
    EXPECT_EQ(counts.GetChildCount(Id(7), Name("pair")), 1u);
    EXPECT_EQ(counts.GetChildCount(Id(8), Name("pair")), 1u);
    EXPECT_EQ(counts.GetChildCount(Id(8), Name("trio")), 0u);
}

// The return value counts the per-parent entries erased because the removed actor was itself a
// parent. It does not tell whether the actor was found: a live child gives 0 too.
TEST_F(SpawnCountsTest, RemoveReportsTheParentEntryItErased)
{
    Apply({{"trio", 0, 7}, {"pair", 7, 10}, {"pair", 7, 11}});
    // A child: its parent's set shrinks, no per-parent entry goes.
    EXPECT_EQ(counts.RemoveActor(Id(10), Name("pair")), 0u);
    EXPECT_EQ(counts.GetChildCount(Id(7), Name("pair")), 1u);
    EXPECT_EQ(counts.GetLiveCount(Name("pair")), 1u);
    // The parent: its own entry goes with it, its remaining child stays live.
    EXPECT_EQ(counts.RemoveActor(Id(7), Name("trio")), 1u);
    EXPECT_EQ(counts.perParent.count(Id(7)), 0u);
    EXPECT_EQ(counts.GetLiveCount(Name("trio")), 0u);
    EXPECT_EQ(counts.GetLiveCount(Name("pair")), 1u);
    // The orphan's parent is gone; removing it touches no per-parent entry.
    EXPECT_EQ(counts.RemoveActor(Id(11), Name("pair")), 0u);
    EXPECT_EQ(counts.GetLiveCount(Name("pair")), 0u);
}

TEST_F(SpawnCountsTest, RemovingWhatWasNeverAddedChangesNothing)
{
    Apply({{"trio", 0, 7}, {"pair", 7, 10}});
    const auto before = Snapshot();
    // Ids 99 and 8 were never added, 10 is live but as a pair, and 0 is the no-parent id.
    // Comparing whole snapshots also catches a count that changed under some other name or parent.
    for (const Remove& remove : std::vector<Remove>{{"trio", 99}, {"pair", 8}, {"single", 10}, {"trio", 0}}) {
        SCOPED_TRACE(std::string(remove.definition) + " " + std::to_string(remove.actor));
        EXPECT_EQ(counts.RemoveActor(Id(remove.actor), Name(remove.definition)), 0u);
        EXPECT_EQ(Snapshot(), before);
    }
}

// Lines are 26 apart. Definitions start at (500, 500) and take 500 and 526, so the heading of a
// parent that the lookup does not find lands at 552 and its child line at 578. With two such
// parents their order would decide the positions, so there is only one.
TEST_F(SpawnCountsTest, DebugLinesListDefinitionsThenParents)
{
    // trio: 10 (no parent) and 11 (under 5); pair: 12 under 6; single: added and removed again.
    Apply({{"trio", 0, 10}, {"trio", 5, 11}, {"pair", 6, 12}, {"single", 5, 13}}, {{"single", 13}});
    const SpawnCounts::ParentLookup lookup = [](Entity::ID parent) -> std::optional<SpawnCounts::ParentInfo> {
        if (parent.value == 5)
            return SpawnCounts::ParentInfo{Name("boss"), fpVector2(100.0f, 200.0f)};
        return std::nullopt;
    };
    using Line = std::tuple<float, float, std::string>;
    std::vector<Line> lines;
    for (const SpawnCounts::DebugLine& line : counts.GetDebugLines(lookup))
        lines.emplace_back(line.position.x, line.position.y, line.text);
    // lines.at(0) throws on an empty result, so a missing list fails the test instead of reading
    // past the end.
    std::vector<Line> expected = {
        // The hash order decides which definition comes first.
        {500.0f, 500.0f, lines.at(0) == Line{500.0f, 500.0f, "trio: 2"} ? "trio: 2" : "pair: 1"},
        {500.0f, 526.0f, lines.at(0) == Line{500.0f, 500.0f, "trio: 2"} ? "pair: 1" : "trio: 2"},
        // A live parent at its own position; "single" no longer has children there.
        {100.0f, 200.0f, "boss#5"},
        {100.0f, 226.0f, "trio: 1"},
        // A gone one continues the list.
        {500.0f, 552.0f, "unknown#6"},
        {500.0f, 578.0f, "pair: 1"},
    };
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);

    DebugDraw draw(nullptr, nullptr);
    counts.DebugDraw(draw, lookup);
    EXPECT_EQ(draw.GetTextCount(), expected.size());
}

// Units count under their definition's name, and the debug view finds live parents in the World.
TEST_F(SpawnCountsTest, UnitsCountUnderTheirDefinitionAndParentsAreFoundInTheWorld)
{
    // Only the name is filled in: GetRemaining is asked by name and takes the limits from the
    // loaded table.
    const auto unit = [](const char* name) {
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = Name(name);
        return definition;
    };
    Actor boss(unit("pair"));
    boss.id = Id(7);
    boss.SetPosition(fpVector2(300.0f, 40.0f));
    Actor minion(unit("trio"));
    minion.id = Id(8);
    GameSession session;
    World world(&session);
    world.registry.Register(boss);
    world.registry.Register(minion);

    counts.AddActor(Entity::ID(), boss);
    counts.AddActor(boss.id, minion);
    EXPECT_EQ(counts.GetLiveCount(Name("trio")), 1u);
    EXPECT_EQ(counts.GetChildCount(boss.id, Name("trio")), 1u);
    // The total leaves 3 - 1 = 2, but the boss already has its one trio.
    EXPECT_EQ(counts.GetRemaining(Name("trio"), boss.id), 0);

    std::vector<std::string> texts;
    for (const SpawnCounts::DebugLine& line : counts.GetDebugLines(SpawnCounts::ParentsIn(world))) {
        texts.push_back(line.text);
        // The position is compared only if the heading turns up; the search after the loop makes a
        // missing heading fail.
        if (line.text == "pair#7") {
            EXPECT_EQ(line.position, boss.GetPosition());
        }
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "pair#7"), texts.end());

    // Without the boss in the World its heading is "unknown".
    world.registry.Unregister(boss);
    texts.clear();
    for (const SpawnCounts::DebugLine& line : counts.GetDebugLines(SpawnCounts::ParentsIn(world)))
        texts.push_back(line.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "unknown#7"), texts.end());

    // The boss goes first and takes the entry holding the minion with it, so removing the minion
    // must cope with a parent that has no entry.
    EXPECT_EQ(counts.RemoveActor(boss), 1u);
    EXPECT_EQ(counts.RemoveActor(minion), 0u);
    EXPECT_TRUE(counts.perParent.empty());
    EXPECT_EQ(counts.GetLiveCount(Name("trio")), 0u);
    world.registry.Unregister(minion);
}

} // namespace spawn_counts_test
} // namespace qrn
