/*
 * Checks the look-ups a TileMapSimulator answers once its graph is built: floors below, ladder
 * nodes above, bounds around a node, hover tiles and the clearing of a search. The fixture draws
 * one small map, puts a ladder in it and builds the graph. Most tests then compare returned
 * pointers with NodeAt, so they ask for the very same node, not an equal one. Cells are 120 units
 * wide and 60 high with rows counted downwards, so cell (2, 1) starts at (240, 60).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Navigation/PathFinder.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn {
namespace tile_map_node_queries_test {

using Rows = std::vector<std::string>;

// A ladder in column 2 from its foot in row 6 up to row 1, with a way off in row 3.
const Rows kLadder = {
    ".....", //
    ".....", //
    "##.##", //
    ".....", //
    "...##", //
    ".....", //
    ".....", //
    "#####", //
    "WWWWW", //
};

class TileMapNodeQueriesTest : public ::testing::Test, public test::TileMapFixture
{
protected:
    // AddMap may run in the initializer list because the TileMapFixture base, with its world, is
    // constructed before the members. The reference stays valid as more entities are added, since
    // each is held by its own unique_ptr.
    TileMapNodeQueriesTest() : map(AddMap(kLadder))
    {
        // The ladder must exist before Build, which derives the node kinds first and the links
        // after them.
        AddLadder(map, 2, 6, 5);
        Build();
    }

    TileMap& map;
};

TEST(TileMapSimulatorTest, TheWorldGetsAPathFinderOverTheSimulatorAndTheShipSettings)
{
    SettingsHandler settings;
    settings.Declare("Game.ShipAcceleration", "", Variant(50.0f), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    settings.Declare("Game.ShipSpeed", "", Variant(800.0f), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    GameSession session;
    World world(&session);
    TileMapSimulator first(world);
    ASSERT_NE(world.pathFinder, nullptr);
    EXPECT_EQ(&world.pathFinder->GetGraph(), &first);
    // Only a weak reference is kept, so its expiry below shows that the second simulator's path
    // finder released the first one.
    const std::weak_ptr<PathFinder> earlier = world.pathFinder;
    TileMapSimulator second(world);
    EXPECT_EQ(&world.pathFinder->GetGraph(), &second);
    EXPECT_TRUE(earlier.expired());
    EXPECT_EQ(second.shipAcceleration, 50.0f);
    EXPECT_EQ(second.shipSpeed, 800.0f);
    EXPECT_EQ(second.GetEmptyNode().flags, 0);
    EXPECT_EQ(second.GetEmptyNode().graph, nullptr);
}

TEST_F(TileMapNodeQueriesTest, NodesUnderTilesEntitiesAndPositions)
{
    EXPECT_EQ(Simulator().GetNode({2, 3}), map.SearchGraph.GetNode({2, 3}));
    EXPECT_EQ(Simulator().GetNode({5, 0}), nullptr);
    EXPECT_EQ(Simulator().GetNode({-1, 0}), nullptr);
    Actor& unit = AddUnit(1, 6, "cowbots", false);
    EXPECT_EQ(Simulator().GetEntityNode(unit), &NodeAt(1, 6));

    struct Case
    {
        iVector2 tile;
        int maxRows;
        GraphNode* found;
    };
    // From (0, 3) the floor node is three rows down, so a limit of 3 reaches it and 2 does not,
    // while -1 sets no such limit. The start cell counts too: (2, 1) is found with limit 0.
    const Case cases[] = {
        {{0, 3}, -1, &NodeAt(0, 6)}, {{0, 3}, 3, &NodeAt(0, 6)},  {{0, 3}, 2, nullptr},
        {{2, 1}, 0, &NodeAt(2, 1)},  {{2, 2}, -1, &NodeAt(2, 3)}, {{7, 0}, -1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Simulator().FindFloorNodeBelow(c.tile, c.maxRows), c.found) << c.tile.x << "," << c.tile.y;
    EXPECT_EQ(Simulator().GetFloorNodeAtPosition({119.0f, 3 * 60.0f + 59.0f}), &NodeAt(0, 6));
    EXPECT_EQ(Simulator().GetFloorNodeAtPosition({240.0f, 60.0f}), &NodeAt(2, 1));
    // An x of -1 has to round down to tile -1, off the map. Cut towards zero it would give tile 0,
    // which has a floor in row 1.
    EXPECT_EQ(Simulator().GetFloorNodeAtPosition({-1.0f, 60.0f}), nullptr);
}

TEST_F(TileMapNodeQueriesTest, LadderNodesAboveAndTheHatchLinkDown)
{
    EXPECT_EQ(Simulator().FindLadderNodeAbove({2, 6}), &NodeAt(2, 3));
    // The given cell is left out of the search, otherwise (2, 3) would find itself.
    EXPECT_EQ(Simulator().FindLadderNodeAbove({2, 3}), &NodeAt(2, 1));
    EXPECT_TRUE(debugRects.empty());
    // None above: the cell is marked and the row 20 up answers, here off the map.
    EXPECT_EQ(Simulator().FindLadderNodeAbove({0, 6}), nullptr);
    ASSERT_EQ(debugRects.size(), 1u);
    EXPECT_EQ(debugRects[0].first, fpRect(0, 360, 120, 60));
    EXPECT_EQ(debugRects[0].second, 60.0f);

    // Cell (2, 2) lies between two ladder nodes, and the link found is the one that passes down
    // through it.
    const Link* hatch = Simulator().FindHatchLink({2, 2});
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->from, &NodeAt(2, 1));
    EXPECT_EQ(hatch->to, &NodeAt(2, 3));
    const Link* lower = Simulator().FindHatchLink({2, 5});
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->to, &NodeAt(2, 6));
    // The foot's only ladder link goes up.
    EXPECT_EQ(Simulator().FindHatchLink({2, 7}), nullptr);
}

TEST_F(TileMapNodeQueriesTest, NodeBoundsCoverTheLadderAroundTheNode)
{
    struct Case
    {
        int x, y;
        fpRect bounds;
    };
    // The bounds include the end cells whole: around (2, 3) they run from row 1 to row 6, so y is
    // 60 and the height 6 * 60 = 360.
    const Case cases[] = {
        // A ladder node: its climbs up and down.
        {2, 3, {240, 60, 120, 360}},
        {2, 6, {240, 180, 120, 240}},
        // A rung below the exit: the exit above and where it climbs down to.
        {2, 5, {240, 180, 120, 240}},
        // No ladder node above: the node's own cell.
        {3, 3, {360, 180, 120, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Simulator().GetNodeBounds(NodeAt(c.x, c.y)), c.bounds) << c.x << "," << c.y;
    EXPECT_EQ(TileMapSimulator::GetNodePairBounds(NodeAt(2, 1), NodeAt(0, 6)), fpRect(0, 60, 360, 360));
    EXPECT_EQ(TileMapSimulator::GetNodePairBounds(NodeAt(2, 1), NodeAt(2, 1)), fpRect(240, 60, 120, 60));
}

TEST_F(TileMapNodeQueriesTest, FlyersHoverThroughPlainAirUpToTheirHeight)
{
    // Row 3 of column 1 is no-fly air.
    test::TileMapFixture zoned;
    TileMap& zonedMap = zoned.AddMap(kLadder);
    zoned.AddShape("NoFlyZone", ShapeObject::kRectangle, {120.0f, 180.0f, 120.0f, 60.0f});
    zoned.Build();
    ASSERT_EQ(zonedMap.SearchGraph.GetNode({1, 3})->flags, GraphNode::kNoFlyAir);

    struct Case
    {
        bool flying;
        int height;
        iVector2 tile;
        iVector2 hover;
        bool inZone;
    };
    // Row 2 is solid above column 0, so height 5 from row 6 ends in row 3. In the zoned map column
    // 1 stops a row lower, under the no-fly cell. A tile off the map comes back unchanged.
    const Case cases[] = {
        {true, 2, {0, 6}, {0, 4}, false},   {true, 5, {0, 6}, {0, 3}, false},  {true, 5, {0, 4}, {0, 3}, false},
        {false, 5, {0, 6}, {0, 6}, false},  {true, 0, {0, 6}, {0, 6}, false},  {true, 5, {9, 6}, {9, 6}, false},
        {true, 5, {1, 6}, {1, 4}, true},    {true, 5, {0, 6}, {0, 3}, true},
    };
    for (const Case& c : cases) {
        GameObjectDefinition definition;
        definition.IsFlying = c.flying;
        definition.MinFlyHeight = c.height;
        TileMapSimulator& simulator = c.inZone ? zoned.Simulator() : Simulator();
        EXPECT_EQ(simulator.GetHoverTile(definition, c.tile), c.hover)
            << c.flying << " " << c.height << " " << c.tile.x << "," << c.tile.y;
    }
}

TEST_F(TileMapNodeQueriesTest, ResettingTheSearchClearsEveryMap)
{
    // This map joins after the fixture's Build, so its graph is built here. Its nodes are read
    // through its own graph, in tiles local to the map.
    TileMap& other = AddMap({"..", "##"}, {10, 0});
    other.BuildGraph();
    for (GraphNode* node : {&NodeAt(0, 6), other.SearchGraph.GetNode({1, 0})}) {
        node->closed = true;
        node->cost = 3.0f;
        node->estimate = 4.0f;
        node->parent = Graph::GetLinkHandle(NodeAt(2, 3).links.front());
    }
    Simulator().ResetSearch();
    for (GraphNode* node : {&NodeAt(0, 6), other.SearchGraph.GetNode({1, 0})}) {
        EXPECT_FALSE(node->closed);
        EXPECT_EQ(node->cost, 0.0f);
        EXPECT_EQ(node->estimate, 0.0f);
        EXPECT_EQ(node->parent.node, nullptr);
    }
}

} // namespace tile_map_node_queries_test
} // namespace qrn
