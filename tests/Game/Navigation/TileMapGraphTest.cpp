#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn {
namespace tile_map_graph_test {

using test::LinkRow;
using Rows = std::vector<std::string>;

class TileMapGraphTest : public ::testing::Test, public test::TileMapFixture
{};

// Both slopes, flat tiles carrying a slope on, a drop of one row and the bottom row.
const Rows kSlopes = {
    ".......",  //
    "..#.#..",  //
    "./#.#\\.", //
    "#######",  //
};

TEST_F(TileMapGraphTest, NodeKindsOfSlopesFloorsAndTheBottomRow)
{
    TileMap& map = AddMap(kSlopes);
    Build();
    EXPECT_EQ(FlagRows(map), (Rows{
                                 "20 20 04 20 04 20 20",
                                 "20 20 0c 20 14 20 20",
                                 "04 0c 02 04 02 14 04",
                                 "06 06 06 06 06 06 06",
                             }));
    // Standable nodes start fogged, with the free nodes above them counted.
    EXPECT_EQ(NodeRows(map, [](const GraphNode& n) { return n.blockingBits; }), (Rows{
                                                                                    "00 00 08 00 08 00 00",
                                                                                    "00 00 08 00 08 00 00",
                                                                                    "08 08 00 08 00 08 08",
                                                                                    "08 08 08 08 08 08 08",
                                                                                }));
    EXPECT_EQ(NodeRows(map, [](const GraphNode& n) { return static_cast<std::uint32_t>(n.clearance); }),
              (Rows{
                  "00 00 01 00 01 00 00",
                  "00 00 02 00 02 00 00",
                  "03 03 00 03 00 03 03",
                  "00 00 00 00 00 00 00",
              }));
}

TEST_F(TileMapGraphTest, SlopeLinksGoUpAndDownTheSlopeAndNeverIntoItsSolidPart)
{
    AddMap(kSlopes);
    Build();
    struct Case
    {
        int x, y;
        std::vector<LinkRow> links;
    };
    const Case cases[] = {
        // Rising slope: walk left, up the slope, down the stacked floor, then air away from the slope.
        // The floor above it drops two rows onto it.
        {1, 2, {{2, 0, 4, 0}, {0, 2, 0, 0}, {2, 1, 2, 0}, {1, 3, 0, 0}, {0, 1, 5, 128}, {1, 1, 5, 128}}},
        // The flat top of the rising slope: a one-row drop to the right, down the slope to the left.
        {2, 1, {{3, 2, 3, 64}, {1, 2, 2, 0}, {2, 0, 0, 0}, {1, 1, 5, 128}, {1, 0, 5, 128}, {3, 0, 5, 128}}},
        // The flat top of the falling slope mirrors it.
        {4, 1, {{5, 2, 2, 0}, {3, 2, 3, 64}, {4, 0, 0, 0}, {3, 0, 5, 128}, {5, 0, 5, 128}, {5, 1, 5, 128}}},
        {5, 2, {{4, 0, 4, 0}, {6, 2, 0, 0}, {4, 1, 2, 0}, {5, 3, 0, 0}, {5, 1, 5, 128}, {6, 1, 5, 128}}},
        // The landing of four drops holds the jumps back first, in the order the drops were built;
        // no air link into either slope top.
        {3, 2, {{2, 0, 4, 0}, {4, 0, 4, 0}, {2, 1, 4, 0}, {4, 1, 4, 0}, {3, 3, 0, 0}, {3, 1, 5, 128}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinksAt(c.x, c.y), c.links) << c.x << "," << c.y;
}

TEST_F(TileMapGraphTest, ALedgeDropsThreeRowsAndTheLandingJumpsBack)
{
    TileMap& map = AddMap(test::kLedgeRows);
    Build();
    EXPECT_EQ(FlagRows(map), (Rows{
                                 "20 20 20 20",
                                 "04 04 20 20",
                                 "02 02 20 20",
                                 "20 20 20 20",
                                 "04 04 04 04",
                                 "02 02 02 02",
                                 "00 00 00 00",
                             }));
    EXPECT_EQ(Simulator().FindDropLanding({2, 1}).rows, 3);
    EXPECT_EQ(Simulator().FindDropLanding({2, 1}).node, &NodeAt(2, 4));
    EXPECT_EQ(LinksAt(1, 1), (std::vector<LinkRow>{
                                 {2, 4, 3, 64},
                                 {0, 1, 0, 0},
                                 {0, 0, 5, 128},
                                 {1, 0, 5, 128},
                                 {2, 0, 5, 128},
                                 {2, 1, 5, 128},
                             }));
    EXPECT_EQ(LinksAt(0, 1), (std::vector<LinkRow>{{1, 1, 0, 0}, {0, 0, 5, 128}, {1, 0, 5, 128}}));
    EXPECT_EQ(LinksAt(2, 4), (std::vector<LinkRow>{
                                 {1, 1, 4, 0},
                                 {3, 4, 0, 0},
                                 {1, 4, 0, 0},
                                 {1, 3, 5, 128},
                                 {2, 3, 5, 128},
                                 {3, 3, 5, 128},
                             }));
    // Air links in their fixed order; the diagonals past the ledge's corner are left out.
    EXPECT_EQ(LinksAt(2, 2), (std::vector<LinkRow>{
                                 {2, 1, 5, 128},
                                 {3, 1, 5, 128},
                                 {3, 2, 5, 128},
                                 {3, 3, 5, 128},
                                 {2, 3, 5, 128},
                             }));
    // Hull walls have no kind and no links.
    EXPECT_TRUE(LinksAt(0, 6).empty());
}

TEST_F(TileMapGraphTest, DropsEndAtTheFirstNodeThatIsNotAirOrFindNothing)
{
    // One column of air 1001 rows deep above a floor.
    Rows deep(1001, ".");
    deep.push_back(".");
    deep.push_back("#");
    AddMap(deep);
    AddMap({"...", "##x", "WWx"}, {10, 0});
    Build();
    const TileMapSimulator::DropLanding tooDeep = Simulator().FindDropLanding({0, 0});
    EXPECT_EQ(tooDeep.rows, 0);
    EXPECT_EQ(tooDeep.node, &Simulator().GetEmptyNode());
    // 1000 air rows are too many; 999 are not.
    EXPECT_EQ(Simulator().FindDropLanding({0, 1}).node, &Simulator().GetEmptyNode());
    const TileMapSimulator::DropLanding fromRowTwo = Simulator().FindDropLanding({0, 2});
    EXPECT_EQ(fromRowTwo.rows, 999);
    EXPECT_EQ(fromRowTwo.node, &NodeAt(0, 1001));
    // Off every map the fall ends at once on the empty node.
    const TileMapSimulator::DropLanding off = Simulator().FindDropLanding({5, 0});
    EXPECT_EQ(off.rows, 0);
    EXPECT_EQ(off.node, &Simulator().GetEmptyNode());
    // A ledge whose air column ends outside the ship gets no drop link.
    EXPECT_EQ(Simulator().FindDropLanding({12, 0}).rows, 1);
    EXPECT_EQ(LinksAt(11, 0), (std::vector<LinkRow>{{10, 0, 0, 0}, {12, 0, 5, 128}}));
}

TEST_F(TileMapGraphTest, ALadderJoinsItsFootItsExitsAndItsTopAndBlocksRungsWithoutExits)
{
    TileMap& map = AddMap(test::kLadderRows);
    AddLadder(map, 2, 6, 5);
    Build();
    EXPECT_EQ(FlagRows(map), (Rows{
                                 "20 20 20 20 20",
                                 "04 04 04 04 04",
                                 "02 02 20 02 02",
                                 "20 20 04 04 04",
                                 "20 20 20 02 02",
                                 "20 20 20 20 20",
                                 "04 04 04 04 04",
                                 "02 02 02 02 02",
                                 "00 00 00 00 00",
                             }));
    EXPECT_EQ(NodeRows(map, [](const GraphNode& n) { return n.blockingBits >> 8; }),
              (Rows{"00 00 00 00 00", "00 00 00 00 00", "00 00 01 00 00", "00 00 00 00 00", "00 00 01 00 00",
                    "00 00 01 00 00", "00 00 00 00 00", "00 00 00 00 00", "00 00 00 00 00"}));
    EXPECT_EQ(NodeRows(map, [](const GraphNode& n) { return static_cast<std::uint32_t>(n.ladderMark); }),
              (Rows{"00 00 00 00 00", "00 00 01 00 00", "00 00 00 00 00", "00 00 01 00 00", "00 00 00 00 00",
                    "00 00 00 00 00", "00 00 01 00 00", "00 00 00 00 00", "00 00 00 00 00"}));
    // The top and the exit carry a body: the cells under them are solid for physics now.
    EXPECT_NE(map.GetActiveLayer().GetCell(2, 2) & cell::kSolid, 0u);
    EXPECT_NE(map.GetActiveLayer().GetCell(2, 4) & cell::kSolid, 0u);
    EXPECT_EQ(map.GetActiveLayer().GetCell(2, 5) & cell::kSolid, 0u);
    EXPECT_EQ(NodeAt(2, 3).clearance, 4);
    EXPECT_EQ(NodeAt(2, 3).blockingBits, 8u);

    EXPECT_EQ(LinksAt(2, 1), (std::vector<LinkRow>{
                                 {3, 1, 0, 0},
                                 {1, 1, 0, 0},
                                 {2, 3, 1, 32},
                                 {1, 0, 5, 128},
                                 {2, 0, 5, 128},
                                 {3, 0, 5, 128},
                                 {2, 2, 5, 128},
                             }));
    EXPECT_EQ(LinksAt(2, 3), (std::vector<LinkRow>{
                                 {3, 3, 0, 0},
                                 {1, 6, 3, 64},
                                 {2, 1, 1, 32},
                                 {2, 6, 1, 32},
                                 {1, 3, 5, 128},
                                 {2, 2, 5, 128},
                                 {2, 4, 5, 128},
                                 {1, 4, 5, 128},
                             }));
    EXPECT_EQ(LinksAt(2, 6), (std::vector<LinkRow>{
                                 {3, 6, 0, 0},
                                 {1, 6, 0, 0},
                                 {2, 3, 1, 32},
                                 {1, 5, 5, 128},
                                 {2, 5, 5, 128},
                                 {3, 5, 5, 128},
                             }));
    EXPECT_TRUE(debugRects.empty());
}

TEST_F(TileMapGraphTest, LadderRowsOutsideTheGridArePassedOver)
{
    struct Case
    {
        const char* name;
        int foot;
        int length;
    };
    // Top above the map; foot below it; both; a saved length as long as the int allows.
    for (const Case& c : {Case{"top", 6, 9}, Case{"foot", 10, 7}, Case{"both", 12, 20},
                          Case{"longest", 6, std::numeric_limits<std::int32_t>::max()}}) {
        test::TileMapFixture fixture;
        TileMap& map = fixture.AddMap(test::kLadderRows);
        fixture.AddLadder(map, 2, c.foot, c.length);
        fixture.Build();
        // The rungs inside the grid are judged as usual: the one in row 3 has its exit.
        EXPECT_EQ(fixture.NodeAt(2, 3).flags, GraphNode::kFloor) << c.name;
        EXPECT_EQ(fixture.NodeAt(2, 3).ladderMark, 1) << c.name;
        EXPECT_EQ(fixture.NodeAt(2, 5).blockingBits, 0x100u) << c.name;
    }
}

TEST_F(TileMapGraphTest, ALadderOfTheLowestLengthHasNoRungs)
{
    TileMap& map = AddMap(test::kLadderRows);
    // Its top would lie below its foot, past the int's range.
    AddLadder(map, 2, 6, std::numeric_limits<std::int32_t>::min());
    Build();
    EXPECT_EQ(NodeAt(2, 5).blockingBits, 0u);
    EXPECT_EQ(NodeAt(2, 3).ladderMark, 0);
}

TEST_F(TileMapGraphTest, ALadderTopThatIsNeitherAirNorASlopeIsMarkedForDebugging)
{
    TileMap& map = AddMap(test::kLadderRows);
    // Its top would be the solid cell (1, 2).
    AddLadder(map, 1, 6, 4);
    Build();
    ASSERT_EQ(debugRects.size(), 1u);
    EXPECT_EQ(debugRects[0].first, fpRect(120, 120, 120, 60));
    EXPECT_EQ(debugRects[0].second, 1000.0f);
    EXPECT_EQ(NodeAt(1, 2).flags, GraphNode::kSolid);
    EXPECT_EQ(NodeAt(1, 2).ladderMark, 0);
    EXPECT_EQ(NodeAt(1, 6).ladderMark, 1);
}

TEST_F(TileMapGraphTest, ANoFlyZoneTurnsOnlyAirIntoNoFlyAir)
{
    TileMap& map = AddMap(test::kLedgeRows);
    // Columns 1 and 2, rows 1 and 2.
    AddShape("NoFlyZone", ShapeObject::kRectangle, {130.0f, 70.0f, 200.0f, 100.0f});
    // Neither a point nor another name counts.
    AddShape("NoFlyZone", ShapeObject::kPoint, {360.0f, 0.0f, 1.0f, 1.0f});
    AddShape("Zone", ShapeObject::kRectangle, {0.0f, 180.0f, 480.0f, 60.0f});
    Build();
    EXPECT_EQ(FlagRows(map), (Rows{
                                 "20 20 20 20",
                                 "04 04 40 20",
                                 "02 02 40 20",
                                 "20 20 20 20",
                                 "04 04 04 04",
                                 "02 02 02 02",
                                 "00 00 00 00",
                             }));
}

TEST_F(TileMapGraphTest, ANoFlyZoneFarLargerThanTheMapsTurnsAllTheirAir)
{
    TileMap& map = AddMap(test::kLedgeRows);
    AddShape("NoFlyZone", ShapeObject::kRectangle, {-1.0e12f, -1.0e12f, 3.0e12f, 3.0e12f});
    Build();
    EXPECT_EQ(FlagRows(map), (Rows{
                                 "40 40 40 40",
                                 "04 04 40 40",
                                 "02 02 40 40",
                                 "40 40 40 40",
                                 "04 04 04 04",
                                 "02 02 02 02",
                                 "00 00 00 00",
                             }));
}

TEST_F(TileMapGraphTest, ALayerOffsetAtTheIntsEndsLeavesEveryNodeOutsideTheGrid)
{
    for (const std::int32_t offset :
         {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(offset);
        test::TileMapFixture fixture;
        TileMap& map = fixture.AddMap(test::kLadderRows);
        map.GetActiveLayer().CellOffset = {offset, offset};
        fixture.Build();
        for (const std::string& row : fixture.FlagRows(map))
            EXPECT_EQ(row.find_first_not_of("0 "), std::string::npos) << row;
    }
}

TEST_F(TileMapGraphTest, ExteriorCellsHaveNoNodeKindAndNoNode)
{
    TileMap& map = AddMap({"x..x", "x..x", "####"});
    Build();
    EXPECT_EQ(FlagRows(map), (Rows{"00 20 20 00", "00 04 04 00", "06 06 06 06"}));
    EXPECT_EQ(Simulator().GetNode({0, 0}), nullptr);
    EXPECT_EQ(Simulator().GetNode({1, 0}), map.SearchGraph.GetNode({1, 0}));
    // Floors stacked on the solid bottom row: that row stands on nothing inside the layer.
    EXPECT_EQ(LinksAt(1, 1), (std::vector<LinkRow>{{2, 1, 0, 0}, {1, 2, 0, 0}, {1, 0, 5, 128}, {2, 0, 5, 128}}));
}

// Two ships side by side, the second two columns to the right of the first.
const Rows kHalfShip = {"..", "..", "##", "WW"};

TEST_F(TileMapGraphTest, LinksBetweenShipsSideBySideCarryTheMapChangeBit)
{
    TileMap& left = AddMap(kHalfShip);
    TileMap& right = AddMap(kHalfShip, {2, 0});
    Build();
    EXPECT_EQ(FlagRows(left), FlagRows(right));
    EXPECT_EQ(LinksAt(1, 1), (std::vector<LinkRow>{
                                 {2, 1, 0, 4},
                                 {0, 1, 0, 0},
                                 {0, 0, 5, 128},
                                 {1, 0, 5, 128},
                                 {2, 0, 5, 132},
                             }));
    EXPECT_EQ(LinksAt(2, 1), (std::vector<LinkRow>{
                                 {3, 1, 0, 0},
                                 {1, 1, 0, 4},
                                 {1, 0, 5, 132},
                                 {2, 0, 5, 128},
                                 {3, 0, 5, 128},
                             }));
    EXPECT_EQ(LinksAt(1, 0), (std::vector<LinkRow>{
                                 {0, 0, 5, 128},
                                 {2, 0, 5, 132},
                                 {2, 1, 5, 132},
                                 {1, 1, 5, 128},
                                 {0, 1, 5, 128},
                             }));
}

TEST_F(TileMapGraphTest, ARebuildLeavesOutMapsBeingRemovedAndFollowsMovedMaps)
{
    TileMap& left = AddMap(kHalfShip);
    TileMap& right = AddMap(kHalfShip, {2, 0});
    Build();
    right.destroyState = 1;
    Simulator().RebuildGraph();
    EXPECT_EQ(LinksAt(1, 1), (std::vector<LinkRow>{{0, 1, 0, 0}, {0, 0, 5, 128}, {1, 0, 5, 128}}));
    // The map being removed keeps what it had.
    EXPECT_EQ(right.SearchGraph.GetNode({0, 1})->links.size(), 5u);

    // A map moved one column further right: its nodes take their new world tiles, and the gap
    // between the ships leaves no link across.
    right.destroyState = 0;
    right.SetPosition({3 * kTileWidthUnits, 0.0f});
    Simulator().RebuildGraph();
    EXPECT_EQ(right.SearchGraph.GetNode({0, 1})->tileX, 3);
    EXPECT_EQ(LinksAt(3, 1), (std::vector<LinkRow>{{4, 1, 0, 0}, {3, 0, 5, 128}, {4, 0, 5, 128}}));
    EXPECT_EQ(left.SearchGraph.GetNode({1, 1})->links.size(), 3u);
}

} // namespace tile_map_graph_test
} // namespace qrn
