// Routes with the fewest edges over the territory graph: file order on ties, main missions as dead
// ends, quest locks, and the flood that marks what is reachable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Game/Space/SpaceFixture.h"

namespace qrn {
namespace space_path_finder_test {

using test::SpaceEdge;
using test::SpaceGraphFile;
using test::SpaceNode;

// Loads small graphs through the fixture, floods reachability from a start node and then reads
// back what the search and the flood decide. Route turns a search into names that can be compared,
// and ReachableNames does the same for the flood's marks. Both work on the session's one map, so
// flags that a test sets on a node, or a completion it records, carry into the next search. A
// flood runs before the routes are asked for.
class SpacePathFinderTest : public test::SpaceFixture
{
protected:
    // The route's names from the goal back, or "none" when the search fails.
    std::vector<std::string> Route(const std::string& from, const std::string& to)
    {
        std::vector<SpaceMapNode*> route;
        // Starts at a value no route can have, so a successful search that left the cost alone
        // would fail the check below.
        float cost = -1.0f;
        if (!pathFinder.FindPath(&Node(from), &Node(to), route, cost))
            return {"none"};
        // The start is not in the route, so its size is the number of edges: a to e by way of c
        // and d gives e, d, c and a cost of 3.
        EXPECT_EQ(cost, float(route.size()));
        return Names(route);
    }

    std::vector<std::string> ReachableNames() const
    {
        std::vector<std::string> names;
        // Names come in file order, not in the order the flood met the nodes, and the expected
        // lists are written that way.
        for (const SpaceMapNode& node : session.spaceMap.GetNodes())
            if (node.reachable)
                names.push_back(node.name);
        return names;
    }

    // The record is keyed by location, not by mission: the tests pass "second_place" while the
    // node carries "second_mission".
    void Complete(const std::string& location) { session.persistent->Encounters[location].Completed = true; }
};

// Node ids and the edge list both put b (2) before c (3); only the node order in the file favours
// c, so a tie broken by id or by edge would give b.
TEST_F(SpacePathFinderTest, OfEqualRoutesEachStepTakesTheEarlierNodeInTheFile)
{
    // Two ways of two edges from a to d; c comes before b in the file.
    LoadGraph(
        {SpaceGraphFile(SpaceNode(1, "a", 0, 0) + SpaceNode(3, "c", 1, -1) + SpaceNode(2, "b", 1, 1) +
                            SpaceNode(4, "d", 2, 0) + SpaceNode(5, "e", 3, 0),
                        SpaceEdge(1, 2) + SpaceEdge(1, 3) + SpaceEdge(2, 4) + SpaceEdge(3, 4) + SpaceEdge(4, 5))});
    pathFinder.MarkReachable(&Node("a"));
    EXPECT_EQ(Route("a", "e"), (std::vector<std::string>{"e", "d", "c"}));
    EXPECT_EQ(Route("a", "b"), (std::vector<std::string>{"b"}));
    // Being there already is a success with an empty route and cost 0, not the "none" of a failed
    // search.
    EXPECT_EQ(Route("a", "a"), (std::vector<std::string>{}));
}

// long1 stands before short in the file, but its way takes three edges against two.
TEST_F(SpacePathFinderTest, FewerEdgesWinOverFileOrder)
{
    LoadGraph(
        {SpaceGraphFile(SpaceNode(1, "a", 0, 0) + SpaceNode(2, "long1", 0, 0) + SpaceNode(3, "long2", 0, 0) +
                            SpaceNode(4, "short", 0, 0) + SpaceNode(5, "goal", 0, 0),
                        SpaceEdge(1, 2) + SpaceEdge(2, 3) + SpaceEdge(3, 5) + SpaceEdge(1, 4) + SpaceEdge(4, 5))});
    pathFinder.MarkReachable(&Node("a"));
    EXPECT_EQ(Route("a", "goal"), (std::vector<std::string>{"goal", "short"}));
}

class SpaceMissionPathTest : public SpacePathFinderTest
{
protected:
    // The second file's edge 1 to 6 joins its node to start in the first, so the two files make
    // one graph.
    SpaceMissionPathTest()
    {
        // start - bar - mission - beyond, and a quest-locked side node off start.
        LoadGraph({SpaceGraphFile(SpaceNode(1, "start", 0, 0) + SpaceNode(2, "bar", 1, 0, "side_bar") +
                                      SpaceNode(3, "mission", 2, 0, "second_mission") + SpaceNode(4, "beyond", 3, 0),
                                  SpaceEdge(1, 2) + SpaceEdge(2, 3) + SpaceEdge(3, 4)),
                   SpaceGraphFile(SpaceNode(6, "locked", 0, 1), SpaceEdge(1, 6))});
        Node("locked").questLocked = true;
        // As the map's refresh does: nodes start out blocking until a flood reaches them.
        pathFinder.MarkReachable(&Node("start"));
    }
};

TEST_F(SpaceMissionPathTest, AnUnfinishedMainMissionIsAGoalButNoPassage)
{
    EXPECT_EQ(Route("start", "mission"), (std::vector<std::string>{"mission", "bar"}));
    EXPECT_EQ(Route("start", "beyond"), (std::vector<std::string>{"none"}));
    // Only the record changes here; the search sees the finished mission without a new flood.
    Complete("second_place");
    EXPECT_EQ(Route("start", "beyond"), (std::vector<std::string>{"beyond", "mission", "bar"}));
}

// The constructor's flood marked start, bar and mission. Leaving the unfinished mission towards
// bar therefore works, while beyond was not marked and cannot be entered.
TEST_F(SpaceMissionPathTest, FromAnUnfinishedMissionOnlyReachableNodesLeadBack)
{
    EXPECT_EQ(Route("mission", "start"), (std::vector<std::string>{"start", "bar"}));
    EXPECT_EQ(Route("mission", "beyond"), (std::vector<std::string>{"none"}));
}

TEST_F(SpaceMissionPathTest, AQuestLockedNodeIsNeverEntered)
{
    EXPECT_EQ(Route("start", "locked"), (std::vector<std::string>{"none"}));
    Node("locked").questLocked = false;
    EXPECT_EQ(Route("start", "locked"), (std::vector<std::string>{"locked"}));
}

TEST_F(SpaceMissionPathTest, TheFloodMarksWhatCanBeReached)
{
    struct FloodCase
    {
        const char* what;
        const char* from;
        bool completed;
        std::vector<std::string> reachable;
    };
    const std::vector<FloodCase> cases = {
        {"up to the unfinished mission", "start", false, {"start", "bar", "mission"}},
        {"through the finished mission", "start", true, {"start", "bar", "mission", "beyond"}},
        {"from beyond: the mission, not past it", "beyond", false, {"mission", "beyond"}},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the completion from the second case would stay, and the flood from beyond
        // would run through the mission to start.
        session.persistent->Encounters.clear();
        if (c.completed)
            Complete("second_place");
        controller.ClearReachable();
        for (SpaceMapNode& node : session.spaceMap.GetNodes())
            node.blocking = true;
        pathFinder.MarkReachable(&Node(c.from));
        EXPECT_EQ(ReachableNames(), c.reachable);
    }
}

TEST_F(SpaceMissionPathTest, GatesKeepTheirBlockingAndFullAccessClearsIt)
{
    SpaceMapNode& gate = Node("bar");
    gate.gate = true;
    gate.blocking = true;
    pathFinder.UpdateBlocking(gate);
    EXPECT_TRUE(gate.blocking);
    EXPECT_EQ(Route("start", "mission"), (std::vector<std::string>{"none"}));
    controller.fullAccess = true;
    // Setting fullAccess changes no node by itself; the clear is what lifts the gate's flag, so it
    // has to come after.
    controller.ClearReachable();
    EXPECT_FALSE(gate.blocking);
    EXPECT_EQ(Route("start", "mission"), (std::vector<std::string>{"mission", "bar"}));
}

TEST_F(SpaceMissionPathTest, NoStartSearchesNothing)
{
    // Route and cost start out filled to show that a failed search resets both.
    std::vector<SpaceMapNode*> route{&Node("bar")};
    float cost = 3.0f;
    EXPECT_FALSE(pathFinder.FindPath(nullptr, &Node("bar"), route, cost));
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(cost, 0.0f);
    // Removes the marks of the constructor's flood, so any name found afterwards would come from
    // the flood without a start.
    controller.ClearReachable();
    pathFinder.MarkReachable(nullptr);
    EXPECT_TRUE(ReachableNames().empty());
}

} // namespace space_path_finder_test
} // namespace qrn
