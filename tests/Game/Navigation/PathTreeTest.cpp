/*
 * Checks the tree of cells that PathFinder::BuildTree reaches from a start within a cost budget.
 * The fixture links a small grid and builds one tree in its constructor; the tests then query it
 * by tile or node, ask it for paths, list its tiles and merge it into an outside index. An entry
 * points at its grid node and names the link it was reached by, so costs and paths can be compared
 * with the grid directly. The last two tests do without the fixture: one makes a tree with no
 * entries, the other works out a node's tile hash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "NavigationTestSupport.h"

namespace qrn {
namespace {

// A floor of six cells with a ladder up from cell 2 to a ledge of two cells; cell (5, 0) is an
// island no link reaches.
struct TreeFloor : public ::testing::Test
{
    TreeFloor()
    {
        // The links must be in the graph before BuildTree runs. The walk links go in ahead of the
        // ladder, so link 0 of (2, 0) is the one to (3, 0).
        grid.WalkRow(6, 0, 5);
        grid.WalkRow(0, 2, 3);
        grid.ConnectBoth({2, 6}, {2, 0}, LinkType::Ladder, KindBits(LinkKind::Ladder)); // 6 rows: 2
        tree = finder.BuildTree(request);
    }

    // Declaration order matters: finder is built on grid.graph and the tree's entries point at
    // grid nodes, so grid is constructed first and destroyed last.
    test::NodeGrid grid{6, 7};
    PathFinder finder{grid.graph};
    // The budget of 10 is above the dearest cell's cost of 5, so it cuts nothing off.
    const PathRequest request = test::MakeRequest({0, 6}, {4, 4}, 10.0f, KindBits(LinkKind::Air), 2);
    std::shared_ptr<PathTree> tree;
};

TEST_F(TreeFloor, LookupsAnswerForReachedTilesOnly)
{
    ASSERT_NE(tree, nullptr);
    test::ExpectRequest(tree->GetRequest(), request);
    ASSERT_EQ(tree->GetEntries().size(), 8u);

    PathTreeEntry entry;
    ASSERT_TRUE(tree->GetEntryAt({3, 0}, entry));
    EXPECT_EQ(entry.node, &grid.At(3, 0));
    EXPECT_EQ(entry.cost, 5.0f); // two walks, the ladder, one walk
    // The parent is the link that led here, held as the node it leaves and its index there. The
    // start was reached by no link, hence the null node below.
    EXPECT_EQ(entry.parent, (LinkHandle{&grid.At(2, 0), 0}));
    EXPECT_EQ(entry.flags, 0);
    EXPECT_TRUE(entry.interactables.empty());
    ASSERT_TRUE(tree->GetEntry(&grid.At(0, 6), entry));
    EXPECT_EQ(entry.cost, 0.0f);
    EXPECT_EQ(entry.parent.node, nullptr);

    // (5, 0) has a node but no links, the ladder link passes over (2, 3) without stopping, and the
    // last three tiles lie one cell off the left, right and bottom edges.
    const struct
    {
        iVector2 tile;
        bool reached;
    } cases[] = {{{0, 6}, true}, {{5, 6}, true}, {{2, 0}, true}, {{5, 0}, false}, {{2, 3}, false}, {{-1, 6}, false},
                 {{6, 6}, false}, {{0, 7}, false}};
    for (const auto& c : cases) {
        PathTreeEntry found;
        found.cost = -1.0f;
        EXPECT_EQ(tree->Contains(c.tile), c.reached) << c.tile.x << ',' << c.tile.y;
        EXPECT_EQ(tree->GetEntryAt(c.tile, found), c.reached) << c.tile.x << ',' << c.tile.y;
        if (!c.reached) {
            EXPECT_EQ(found.cost, -1.0f); // left untouched
        }
    }
    EXPECT_FALSE(tree->GetEntry(&grid.At(5, 0), entry));
    EXPECT_FALSE(tree->GetEntry(nullptr, entry));

    // Entries copy their annotation list out.
    tree->GetEntries().back()->interactables.push_back({9, 1, 2});
    // GetEntries hands out pointers to the tree's own entries, so the annotation pushed above
    // shows up in the next lookup.
    ASSERT_TRUE(tree->GetEntry(tree->GetEntries().back()->node, entry));
    ASSERT_EQ(entry.interactables.size(), 1u);
    EXPECT_EQ(entry.interactables[0].objectId, 9u);
}

TEST_F(TreeFloor, PathsRunFromTheTileBackToTheStart)
{
    MovePath path = test::FilledPath(grid.At(1, 6));
    ASSERT_TRUE(tree->GetPath({3, 0}, path));
    test::ExpectRequest(path, request);
    EXPECT_EQ(path.animationLock, 0);
    // Each step is the cell a link leads to, so the start is not listed: four links join five
    // cells, at 1 + 1 + 2 + 1 = 5.
    const std::vector<iVector2> expected = {{3, 0}, {2, 0}, {2, 6}, {1, 6}};
    ASSERT_EQ(path.links.size(), expected.size());
    ASSERT_EQ(path.points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Link* link = path.links[i].Get();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->to, &grid.At(expected[i].x, expected[i].y)) << i;
        EXPECT_EQ(path.points[i].node, link->to) << i;
    }
    EXPECT_EQ(path.links.back().Get()->from, &grid.At(0, 6));
    EXPECT_EQ(path.cost, 5.0f);

    // To the start itself: a path with nothing in it.
    path = test::FilledPath(grid.At(1, 6));
    ASSERT_TRUE(tree->GetPath({0, 6}, path));
    EXPECT_TRUE(path.links.empty());
    EXPECT_TRUE(path.points.empty());
    EXPECT_EQ(path.cost, 0.0f);

    // Unreached or off the map: false, and only the tree's request is left.
    for (const iVector2 tile : {iVector2{5, 0}, iVector2{9, 9}}) {
        path = test::FilledPath(grid.At(1, 6));
        EXPECT_FALSE(tree->GetPath(tile, path));
        test::ExpectRequest(path, request);
        EXPECT_TRUE(path.links.empty());
        EXPECT_TRUE(path.points.empty());
        EXPECT_EQ(path.cost, 0.0f);
    }
}

TEST_F(TreeFloor, TilesComeNearestFirstAfterWhatTheListHeld)
{
    std::vector<iVector2> tiles = {{42, 42}};
    tree->AppendTiles(tiles);
    ASSERT_EQ(tiles.size(), 9u);
    EXPECT_EQ(tiles[0], (iVector2{42, 42}));
    EXPECT_EQ(tiles[1], (iVector2{0, 6}));
    float previous = 0.0f;
    // Equal costs are allowed: (4, 6) and (2, 0) both cost 4, (5, 6) and (3, 0) both cost 5, and
    // their order is left open.
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        PathTreeEntry entry;
        ASSERT_TRUE(tree->GetEntryAt(tiles[i], entry));
        EXPECT_GE(entry.cost, previous);
        previous = entry.cost;
    }
    EXPECT_EQ(previous, 5.0f);
    // Every reached tile once.
    std::sort(tiles.begin() + 1, tiles.end(), [](iVector2 a, iVector2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    EXPECT_TRUE(std::adjacent_find(tiles.begin(), tiles.end()) == tiles.end());
}

TEST_F(TreeFloor, IndexingByTileOverwritesSharedTilesAndKeepsTheOthers)
{
    PathTreeEntry stranger;
    TileEntryIndex index;
    index[{0, 6}] = &stranger; // also in the tree
    index[{5, 0}] = &stranger; // not in the tree
    tree->IndexByTile(index);
    // Eight tree tiles plus (5, 0); (0, 6) was already a key and only changes its value.
    EXPECT_EQ(index.size(), 9u);
    EXPECT_EQ(index.at({5, 0}), &stranger);
    for (PathTreeEntry* entry : tree->GetEntries()) {
        const iVector2 tile{entry->node->tileX, entry->node->tileY};
        EXPECT_EQ(index.at(tile), entry) << tile.x << ',' << tile.y;
    }
    EXPECT_EQ(index.at({0, 6})->cost, 0.0f);
}

TEST_F(TreeFloor, ABudgetOfZeroHoldsOnlyTheStart)
{
    // Both links out of (2, 0) cost more than 0, so nothing beyond the start fits.
    const std::shared_ptr<PathTree> small = finder.BuildTree(test::MakeRequest({2, 0}, {}, 0.0f));
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->GetEntries().size(), 1u);
    EXPECT_TRUE(small->Contains({2, 0}));
    EXPECT_FALSE(small->Contains({3, 0}));
    std::vector<iVector2> tiles;
    small->AppendTiles(tiles);
    EXPECT_EQ(tiles, (std::vector<iVector2>{{2, 0}}));
}

TEST(PathTreeTest, AnEmptyTreeAnswersFalseEverywhere)
{
    test::NodeGrid grid(2, 1);
    // Constructed directly instead of through BuildTree, so even the start tile has no entry and
    // GetPath fails for it.
    PathTree tree(grid.graph, test::MakeRequest({0, 0}, {1, 0}, 3.0f));
    EXPECT_TRUE(tree.IsEmpty());
    PathTreeEntry entry;
    EXPECT_FALSE(tree.GetEntry(&grid.At(0, 0), entry));
    EXPECT_FALSE(tree.Contains({0, 0}));
    MovePath path = test::FilledPath(grid.At(0, 0));
    EXPECT_FALSE(tree.GetPath({0, 0}, path));
    EXPECT_EQ(path.costBudget, 3.0f);
    EXPECT_TRUE(path.links.empty());
}

TEST(PathTreeTest, NodesHashLikeTheirTiles)
{
    test::NodeGrid grid(1, 1);
    GraphNode& node = grid.At(0, 0);
    node.tileX = 3;
    node.tileY = -2;
    // The hash starts from 0, so the shifted terms drop out of the x step: 3 + 0x9e3779b9 =
    // 0x9e3779bc. Then y is mixed in, with -2 taken as 0xfffffffe and sums wrapping at 32 bits.
    std::uint32_t h = 3u + 0x9e3779b9u;
    h ^= static_cast<std::uint32_t>(-2) + 0x9e3779b9u + (h << 6) + (h >> 2);
    EXPECT_EQ(GraphNodeTileHash{}(&node), h);
}

} // namespace
} // namespace qrn
