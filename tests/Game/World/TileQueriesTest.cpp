/*
 * Checks the questions a tile map answers about its grid: where a ray first hits, whether a
 * rectangle touches matching cells, which floor node lies below a tile, and what is stored at a
 * tile or position. MapWith builds a small map from a list of cells, and tables of cases compare
 * each answer with worked numbers. Cells are 120 wide and 60 high, and y grows downwards. Rays,
 * rectangles and positions use world units; tile lookups use world tiles, from which the map's
 * origin tile has to be taken off to get a local cell. The last test covers the search graph on
 * its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace tile_queries_test {

// Carries the bit in kMask, so a wall matches the queries; a cell that is solid without that bit
// has to be passed through.
constexpr std::uint32_t kWall = cell::kSolid | cell::kStopsProjectiles | 1u;
constexpr std::uint32_t kMask = cell::kStopsProjectiles;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Cell
{
    int column;
    int row;
    std::uint32_t word;
};

// A 6 x 4 map with the listed cells set.
std::unique_ptr<TileMap> MapWith(const std::vector<Cell>& cells, fpVector2 origin = {})
{
    return test::MakeMap(
        6, 4,
        [&](int column, int row) {
            // The first listed cell wins if a position is given twice.
            for (const Cell& c : cells) {
                if (c.column == column && c.row == row)
                    return c.word;
            }
            // Must be unsigned like c.word: the lambda's return type is deduced, and two different
            // types would not compile.
            return 0u;
        },
        origin);
}

// Cases that miss leave out the fields after hits, which are then not compared. The cell is local
// to the map, while the points are in world units, and remaining is the length left after the hit.
struct RayCase
{
    const char* what;
    std::vector<Cell> cells;
    fpVector2 origin;
    fpVector2 start;
    fpVector2 direction;
    float length;
    bool hits;
    fpVector2 point{};
    fpVector2 normal{};
    iVector2 cell{};
    float remaining = 0;
};

// Equal x and y of this size make a direction of length 1, so travelled length and distance are
// the same.
const float kDiagonal = std::sqrt(0.5f);

// In the first case the left face of column 2 is at 2 * 120 = 240; the ray starts at 30, travels
// 210 and has 1000 - 210 = 790 left. A start on a boundary belongs to the cell the ray points
// into, and a start inside a matching cell is a hit with no length used up.
TEST(RayCastTest, WalksTheGridToTheFirstMatchingCell)
{
    // Both slopes share the diagonal from the cell's bottom left to its top right, with the solid
    // part below it for kFloorUp and above it for kCeilingUp. In cell (2, 1) it runs from (240,
    // 120) to (360, 60), so at x = 252 it lies at 120 - 12 / 2 = 114, where the floor case hits.
    // The ceiling miss is a close one: at x = 245 the diagonal is at 117.5 and the ray at 118. The
    // corner ray drops 60 for every 120 across and so meets the corners (240, 60) and (360, 120)
    // exactly.
    const RayCase cases[] = {
        {"enters a flat cell through its left face",
         {{2, 1, kWall}},
         {},
         {30, 90},
         {1, 0},
         1000,
         true,
         {240, 90},
         {-1, 0},
         {2, 1},
         790},
        {"enters through its right face",
         {{2, 1, kWall}},
         {},
         {700, 90},
         {-1, 0},
         1000,
         true,
         {360, 90},
         {1, 0},
         {2, 1},
         660},
        {"vertical, down through one column",
         {{2, 1, kWall}},
         {},
         {270, 10},
         {0, 1},
         1000,
         true,
         {270, 60},
         {0, -1},
         {2, 1},
         950},
        // A hit point on a column boundary reports the column's face first.
        {"vertical on a column boundary walks the column to its right",
         {{2, 1, kWall}},
         {},
         {240, 10},
         {0, 1},
         1000,
         true,
         {240, 60},
         {-1, 0},
         {2, 1},
         950},
        {"a negative zero x walks the same column",
         {{2, 1, kWall}},
         {},
         {240, 10},
         {-0.0f, 1},
         1000,
         true,
         {240, 60},
         {-1, 0},
         {2, 1},
         950},
        {"vertical, up", {{2, 1, kWall}}, {}, {270, 230}, {0, -1}, 1000, true, {270, 120}, {0, 1}, {2, 1}, 890},
        {"stops short of the face", {{2, 1, kWall}}, {}, {30, 90}, {1, 0}, 200, false},
        {"length 0 misses inside a matching cell", {{2, 1, kWall}}, {}, {300, 90}, {1, 0}, 0, false},
        {"a cell without the mask's bits", {{2, 1, cell::kSolid | 1u}}, {}, {30, 90}, {1, 0}, 1000, false},
        {"starts on a vertical boundary pointing left: the cell to the left",
         {{1, 1, kWall}, {2, 1, kWall}},
         {},
         {240, 90},
         {-1, 0},
         1000,
         true,
         {240, 90},
         {1, 0},
         {1, 1},
         1000},
        {"starts on a horizontal boundary pointing up: the cell above",
         {{2, 0, kWall}, {2, 1, kWall}},
         {},
         {270, 60},
         {0, -1},
         1000,
         true,
         {270, 60},
         {0, 1},
         {2, 0},
         1000},
        {"starts inside a flat cell: the nearer edge",
         {{2, 1, kWall}},
         {},
         {250, 70},
         {0, 1},
         1000,
         true,
         {250, 70},
         {-1, 0},
         {2, 1},
         1000},
        {"starts inside nearer the bottom",
         {{2, 1, kWall}},
         {},
         {300, 118},
         {1, 0},
         1000,
         true,
         {300, 118},
         {0, 1},
         {2, 1},
         1000},
        {"through a corner: both steps at once",
         {{3, 2, kWall}},
         {},
         {120, 0},
         {0.894427f, 0.447214f},
         1000,
         true,
         {360, 120},
         {-1, 0},
         {3, 2},
         1000 - 268.328f},
        {"meets a floor slope inside the cell",
         {{2, 1, cell::kFloorUp | kWall}},
         {},
         {200, 114},
         {1, 0},
         1000,
         true,
         {252, 114},
         {-0.4472136f, -0.8944272f},
         {2, 1},
         948},
        {"passes above a floor slope's diagonal",
         {{2, 1, cell::kFloorUp | kWall}},
         {},
         {240, 90},
         {kDiagonal, -kDiagonal},
         1000,
         false},
        {"enters a floor slope through its solid bottom face",
         {{2, 1, cell::kFloorUp | kWall}},
         {},
         {350, 230},
         {0, -1},
         1000,
         true,
         {350, 120},
         {0, 1},
         {2, 1},
         890},
        {"meets a ceiling slope from below",
         {{2, 1, cell::kCeilingUp | kWall}},
         {},
         {348, 200},
         {0, -1},
         1000,
         true,
         {348, 66},
         {0.4472136f, 0.8944272f},
         {2, 1},
         866},
        {"passes below a ceiling slope", {{2, 1, cell::kCeilingUp | kWall}}, {}, {245, 118}, {1, 0}, 1000, false},
        {"a map off the origin",
         {{2, 1, kWall}},
         {1000, -300},
         {1030, -210},
         {1, 0},
         1000,
         true,
         {1240, -210},
         {-1, 0},
         {2, 1},
         790},
        {"a start far off the grid moving towards it",
         {{0, 1, kWall}},
         {},
         {-1e9f, 90},
         {1, 0},
         std::numeric_limits<float>::infinity(),
         true,
         {0, 90},
         {-1, 0},
         {0, 1},
         std::numeric_limits<float>::infinity()},
        {"a huge length off the grid moving away", {{2, 1, kWall}}, {}, {-100, 90}, {-1, 0}, 3e38f, false},
        {"an infinite length through empty cells",
         {},
         {},
         {30, 90},
         {kDiagonal, kDiagonal},
         std::numeric_limits<float>::infinity(),
         false},
        {"a NaN start", {{2, 1, kWall}}, {}, {kNaN, 90}, {1, 0}, 1000, false},
        {"a NaN direction", {{2, 1, kWall}}, {}, {30, 90}, {kNaN, 0}, 1000, false},
        {"a NaN length", {{2, 1, kWall}}, {}, {30, 90}, {1, 0}, kNaN, false},
        {"a zero direction", {{2, 1, kWall}}, {}, {30, 90}, {0, 0}, std::numeric_limits<float>::infinity(), false},
    };
    // The start at -1e9 is some 8.3 million columns away from the grid, and floats there are 64
    // apart, yet the hit must be within 0.01 of x = 0. Infinite lengths, NaN and a zero direction
    // must end as well, so a walk without a bound would hang here.
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto map = MapWith(c.cells, c.origin);
        RayCastHit hit;
        // Stops the test on a wrong answer, since the hit fields mean nothing if the ray did not
        // hit as expected.
        ASSERT_EQ(map->RayCast(c.direction, c.start, c.length, kMask, hit), c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-2f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-2f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-6f);
        EXPECT_EQ(iVector2(hit.column, hit.row), c.cell);
        // Infinity minus infinity is NaN, so a tolerance is no use and the values are compared
        // directly.
        if (std::isinf(c.remaining))
            EXPECT_EQ(hit.remaining, c.remaining);
        else
            EXPECT_NEAR(hit.remaining, c.remaining, 1e-2f);
        EXPECT_EQ(hit.cell, map->GetActiveLayer().GetCell(hit.column, hit.row));
    }
}

// Rectangles are x, y, width, height, and their right and bottom edges count as inside: 130 + 110
// = 240 already tests column 2, while 130 + 109 = 239 does not. Without exact, a slope counts as a
// full cell; with it, the rectangle has to reach the solid side of the diagonal.
TEST(OverlapsRectTest, TestsTheCellsUnderTheRectangle)
{
    struct Case
    {
        const char* what;
        std::vector<Cell> cells;
        fpRect rect;
        std::uint32_t mask;
        bool exact;
        bool overlaps;
    };
    // In cell (1, 1) the diagonal is at y = 112.5 for x = 135, so the rectangle ending at (135,
    // 67) lies wholly above it, and at 67.5 for x = 225, so the one starting at (225, 110) lies
    // wholly below. The huge rectangle spans far more columns than an int can count, so its range
    // has to be limited to the grid before any conversion.
    const Case cases[] = {
        {"inside an empty cell", {{2, 1, kWall}}, {10, 10, 50, 20}, kMask, false, false},
        {"a right edge on a cell boundary tests the next column",
         {{2, 1, kWall}},
         {130, 70, 110, 10},
         kMask,
         false,
         true},
        {"a bottom edge on a row boundary tests the next row", {{2, 1, kWall}}, {250, 10, 10, 50}, kMask, false, true},
        {"stops short of the boundary", {{2, 1, kWall}}, {130, 70, 109, 10}, kMask, false, false},
        {"another mask", {{2, 1, kWall}}, {250, 70, 10, 10}, cell::kLadder, false, false},
        {"the open side of a floor slope, not exact",
         {{1, 1, cell::kFloorUp | kWall}},
         {125, 62, 10, 5},
         kMask,
         false,
         true},
        {"the open side of a floor slope, exact",
         {{1, 1, cell::kFloorUp | kWall}},
         {125, 62, 10, 5},
         kMask,
         true,
         false},
        {"the solid side of a floor slope, exact",
         {{1, 1, cell::kFloorUp | kWall}},
         {225, 110, 10, 5},
         kMask,
         true,
         true},
        {"the open side of a ceiling slope, exact",
         {{1, 1, cell::kCeilingUp | kWall}},
         {225, 110, 10, 5},
         kMask,
         true,
         false},
        {"the solid side of a ceiling slope, exact",
         {{1, 1, cell::kCeilingUp | kWall}},
         {125, 62, 10, 5},
         kMask,
         true,
         true},
        {"a flat cell, exact", {{1, 1, kWall}}, {125, 62, 10, 5}, kMask, true, true},
        {"reaching in from outside the grid", {{0, 0, kWall}}, {-500, -500, 510, 510}, kMask, false, true},
        {"wholly outside the grid", {{5, 3, kWall}}, {800, 300, 10, 10}, kMask, false, false},
        {"a NaN rectangle", {{0, 0, kWall}}, {kNaN, 0, 10, 10}, kMask, false, false},
        {"a huge rectangle", {{5, 3, kWall}}, {-1e30f, -1e30f, 3e30f, 3e30f}, kMask, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MapWith(c.cells)->OverlapsRect(c.rect, c.mask, c.exact), c.overlaps);
    }
}

TEST(TileMapLookupTest, FindFloorNodeBelow)
{
    const auto map = MapWith({}, {120, 60}); // origin tile (1, 1)
    // World tile (3, 3) is local (2, 2) with the origin at (1, 1). The two standable nodes lie one
    // above the other, so a search from above must stop at the upper one.
    map->GetNode({3, 3})->flags = 0x4;
    map->GetNode({3, 4})->flags = 0x10;
    map->GetNode({4, 1})->flags = 0x2; // not a standable kind
    struct Case
    {
        iVector2 tile;
        int maxRows;
        iVector2 found; // local; (-1, -1) for none
    };
    // maxRows is how many rows below the start may be searched: from row 1, 2 reaches the node in
    // row 3 and 1 does not. 0 tests only the start tile and -1 sets no limit. A start outside the
    // grid finds nothing, even from (3, 0), right above a column that has a floor.
    const Case cases[] = {
        {{3, 1}, -1, {2, 2}},   {{3, 1}, 2, {2, 2}},    {{3, 1}, 1, {-1, -1}},  {{3, 3}, 0, {2, 2}},
        {{3, 4}, 0, {2, 3}},    {{3, 0}, -1, {-1, -1}}, {{4, 1}, -1, {-1, -1}}, {{0, 1}, -1, {-1, -1}},
        {{7, 1}, -1, {-1, -1}}, {{3, 5}, -1, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile.x << "," << c.tile.y << " max " << c.maxRows);
        const GraphNode* node = map->FindFloorNodeBelow(c.tile, c.maxRows);
        if (c.found == iVector2(-1, -1)) {
            EXPECT_EQ(node, nullptr);
        } else {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(iVector2(node->localX, node->localY), c.found);
        }
    }
}

TEST(TileMapLookupTest, LookupsInsideAndOutsideTheGrid)
{
    const std::uint32_t roomTwo = 2u << cell::kRoomShift;
    const auto map = MapWith({{0, 0, roomTwo | kWall}, {5, 3, 1u << cell::kRoomShift}}, {240, 60}); // origin (2, 1)
    map->Rooms.resize(2);
    map->Rooms[1].Environment = "one";
    // Taking the origin tile off the smallest int would overflow, so the lookups need a range
    // check that does not depend on a plain 32-bit subtraction.
    const iVector2 far{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    EXPECT_EQ(map->GetLayerFlags({2, 1}), roomTwo | kWall);
    EXPECT_EQ(map->GetLayerFlags({1, 1}), cell::kOutsideGrid);
    EXPECT_EQ(map->GetLayerFlags({8, 1}), cell::kOutsideGrid);
    EXPECT_EQ(map->GetLayerFlags(far), cell::kOutsideGrid);
    // The room number is kept in the upper bits of the cell word. It can name a room that is not
    // in the list: index 2 is returned as stored, but with two rooms GetRoomAt has to give null
    // for it.
    EXPECT_EQ(map->GetRoomIndex({2, 1}), 2);
    EXPECT_EQ(map->GetRoomIndex({1, 1}), 0);
    EXPECT_EQ(map->GetRoomIndex(far), 0);
    EXPECT_EQ(map->GetRoomAt({2, 1}), nullptr); // no room 2 in the list
    ASSERT_NE(map->GetRoomAt({7, 4}), nullptr);
    EXPECT_EQ(map->GetRoomAt({7, 4})->Environment, "one");
    // An empty cell has room number 0, which is a real entry in the list.
    EXPECT_EQ(map->GetRoomAt({3, 1}), &map->Rooms[0]);
    EXPECT_EQ(map->GetNode({2, 1}), map->SearchGraph.GetNode({0, 0}));
    EXPECT_EQ(map->GetNode({7, 4}), map->SearchGraph.GetNode({5, 3}));
    EXPECT_EQ(map->GetNode({8, 4}), nullptr);
    EXPECT_EQ(map->GetNode(far), nullptr);
    EXPECT_EQ(map->GetNodeAtPosition({240, 60}), map->SearchGraph.GetNode({0, 0}));
    EXPECT_EQ(map->GetNodeAtPosition({359.9f, 119.9f}), map->SearchGraph.GetNode({0, 0}));
    EXPECT_EQ(map->GetNodeAtPosition({360, 120}), map->SearchGraph.GetNode({1, 1}));
    // (239 - 240) / 120 is just below 0; rounding towards zero would wrongly give column 0, so the
    // position has to be rounded down or checked first.
    EXPECT_EQ(map->GetNodeAtPosition({239, 60}), nullptr);
    EXPECT_EQ(map->GetNodeAtPosition({kNaN, 60}), nullptr);
    // The offset is the reference position minus the map's own: 250 - 240 = 10 and 40 - 60 = -20.
    map->ReferencePosition = {250, 40};
    EXPECT_EQ(map->GetOffset(), fpVector2(10, -20));
}

// A node is found by its column and row, and anything outside gives null, including every lookup
// before the first Resize. ResetSearch clears only what a search leaves behind; links and flags
// describe the map and have to survive, or the next search would have no edges to follow.
TEST(GraphTest, NodesByPositionAndSearchReset)
{
    Graph graph;
    graph.ResetSearch(); // 0 x 0: nothing to do
    EXPECT_EQ(graph.GetNode({0, 0}), nullptr);
    const std::uint32_t owner = 9;
    graph.Resize(3, 2, &owner);
    EXPECT_EQ(graph.GetOwnerId(), &owner);
    // One step past each of the four sides. In a row-by-row array (3, 0) would fall on the first
    // node of row 1, so each coordinate needs its own check.
    const iVector2 outside[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const iVector2& at : outside)
        EXPECT_EQ(graph.GetNode(at), nullptr) << at.x << "," << at.y;
    GraphNode* last = graph.GetNode({2, 1});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->localX, 2);
    EXPECT_EQ(last->localY, 1);
    EXPECT_EQ(last->graph, &graph);

    GraphNode* first = graph.GetNode({0, 0});
    // Gives every field a value other than its reset state, so that both a missed clear and a
    // clear too many show up below.
    first->links.push_back({first, last, 1, 8});
    first->flags = 0x4;
    first->closed = true;
    first->cost = 3;
    first->estimate = 5;
    first->parent = {last, 2};
    graph.ResetSearch();
    EXPECT_FALSE(first->closed);
    EXPECT_EQ(first->cost, 0.0f);
    EXPECT_EQ(first->estimate, 0.0f);
    EXPECT_EQ(first->parent.node, nullptr);
    EXPECT_EQ(first->parent.index, 0);
    ASSERT_EQ(first->links.size(), 1u);
    EXPECT_EQ(first->links[0].to, last);
    EXPECT_EQ(first->flags, 0x4);
}

} // namespace tile_queries_test
} // namespace qrn
