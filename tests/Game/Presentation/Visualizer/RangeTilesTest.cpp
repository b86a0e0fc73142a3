// The move range's records: a record stays where it is while others are added, a cleared map
// finds nothing and fills again with empty records, and anchors keep to the 3 by 3 grid.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Game/Presentation/Visualizer/RangeTiles.h"

namespace qrn {
namespace range_tiles_test {

// Checks RangeTileMap, which keeps one record per tile, and AnchorGrid, the small grid of path
// anchors inside each record. Asking for a tile with [] makes its record on first use, while Find
// and at only look it up, giving null or std::out_of_range for an unknown tile. The tests hold
// references across later insertions, so they compare addresses as well as values. Clearing keeps
// the storage, so a record taken again must come back empty.
TEST(RangeTileMap, RecordsStayPutAndWalkInTheOrderTheyWereFirstAskedFor)
{
    RangeTileMap map;
    RangeTile& first = map[{3, -2}];
    first.shapes = 4;
    first.Anchor({1, 2}).neighbours.push_back({2, 2});
    // Enough tiles to grow the records and the index several times over.
    std::vector<iVector2> tiles{{3, -2}};
    for (int i = 0; i < 200; ++i) {
        // Gives x from -10 to 9 and y from 0 to 9: 200 different tiles, none of them {3, -2}
        // because y never goes below 0. Index 87 gives x = 7 - 10 = -3 and y = 4, the tile looked
        // up below.
        const iVector2 tile{i % 20 - 10, i / 20};
        map[tile].linkType = i;
        tiles.push_back(tile);
    }
    const RangeTile& again = map[{3, -2}];
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(map.Find({3, -2}), &first);
    EXPECT_EQ(first.shapes, 4);
    EXPECT_EQ(first.anchors.at({1, 2}).neighbours, (std::vector<iVector2>{{2, 2}}));
    EXPECT_EQ(map.at({-3, 4}).linkType, 87);

    ASSERT_EQ(map.size(), tiles.size());
    std::size_t i = 0;
    for (const auto& [tile, record] : map) {
        ASSERT_LT(i, tiles.size());
        EXPECT_EQ(tile, tiles[i]);
        EXPECT_EQ(&record, map.Find(tile));
        ++i;
    }
    EXPECT_EQ(i, tiles.size());
    EXPECT_EQ(map.Find({3, -1}), nullptr);
    EXPECT_THROW(map.at({3, -1}), std::out_of_range);
}

TEST(RangeTileMap, AClearedMapFindsNothingAndFillsAgainWithEmptyRecords)
{
    RangeTileMap map;
    RangeTile& old = map[{1, 1}];
    old.run = true;
    old.shapes = 12;
    old.linkType = 3;
    old.linkEnd = {0, 0};
    old.Anchor({0, 2}).neighbours = {{1, 2}, {1, 1}};
    old.Anchor({1, 1}).visited = true;
    // The parent points at another anchor of the same record, so one left over would lead into the
    // previous range's anchors.
    old.Anchor({1, 1}).parent = &old.Anchor({0, 2});
    map[{2, 1}];

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(map.begin() == map.end());
    EXPECT_FALSE(map.contains({1, 1}));
    EXPECT_EQ(map.Find({2, 1}), nullptr);
    EXPECT_THROW(map.at({1, 1}), std::out_of_range);

    // Another tile takes the first record again: nothing of the old one shows through.
    RangeTile& fresh = map[{5, 5}];
    // The old reference can still be compared after clear() because the record itself is kept for
    // the next tile.
    EXPECT_EQ(&fresh, &old);
    EXPECT_FALSE(fresh.run);
    EXPECT_EQ(fresh.shapes, 0);
    EXPECT_EQ(fresh.linkType, 0);
    EXPECT_EQ(fresh.linkEnd, iVector2());
    EXPECT_TRUE(fresh.anchors.empty());
    EXPECT_EQ(fresh.anchors.Find({0, 2}), nullptr);
    const PathAnchor& foot = fresh.Anchor({0, 2});
    EXPECT_EQ(foot.cell, iVector2(0, 2));
    EXPECT_TRUE(foot.neighbours.empty());
    const PathAnchor& middle = fresh.Anchor({1, 1});
    EXPECT_FALSE(middle.visited);
    EXPECT_EQ(middle.parent, nullptr);
    EXPECT_EQ(fresh.anchors.size(), 2u);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_FALSE(map.contains({1, 1}));
    EXPECT_TRUE(map.contains({5, 5}));
}

TEST(AnchorGrid, AnchorsAreMadeOnceAndOnlyOnTheGrid)
{
    AnchorGrid grid;
    EXPECT_TRUE(grid.empty());
    PathAnchor& corner = grid.Make({2, 2});
    grid.Make({0, 0});
    EXPECT_EQ(&grid.Make({2, 2}), &corner);
    EXPECT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid.at({2, 2}).cell, iVector2(2, 2));
    EXPECT_EQ(grid.at({0, 0}).cell, iVector2(0, 0));
    EXPECT_THROW(grid.at({1, 1}), std::out_of_range);
    // Each coordinate must be within 0 to 2 by itself: in a row-by-row index {3, 0} would pass for
    // {0, 1}, and {-1, 1} for {2, 0}.
    for (const iVector2& off : {iVector2{3, 0}, iVector2{0, 3}, iVector2{-1, 1}, iVector2{1, -1}}) {
        EXPECT_THROW(grid.Make(off), std::out_of_range) << off.x << "," << off.y;
        EXPECT_EQ(grid.Find(off), nullptr);
    }
    EXPECT_EQ(grid.size(), 2u);

    corner.visited = true;
    corner.parent = &grid.at({0, 0});
    grid.ResetSearch();
    EXPECT_FALSE(corner.visited);
    EXPECT_EQ(corner.parent, nullptr);
    EXPECT_EQ(grid.size(), 2u);
}

} // namespace range_tiles_test
} // namespace qrn
