/*
 * Runs route and tree searches on small hand-linked grids and compares them with fixed results,
 * with each other and with a plain relaxation. FindPath fills a MovePath with links from the goal
 * end back to the start, while BuildTree returns the nodes within a cost budget, each with its
 * parent link. One fixture is a plain row where cost equals distance, the other two decks with
 * mixed link types. Searches keep state in the graph's nodes, so a test that searches one grid
 * repeatedly also relies on each search starting clean.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "NavigationTestSupport.h"

namespace qrn {
namespace {

// Blocking this bit makes the mover a walker, which pays 1 per link, ladders aside, instead of the
// distance.
constexpr std::uint32_t kAirKind = 128;
constexpr std::uint32_t kFallKind = 64;

// Ten nodes in a row, each walk link costing 1.
struct FinderLine : public ::testing::Test
{
    FinderLine() { grid.WalkRow(0, 0, 9); }

    // The grid has to be declared before the finder: members are constructed in declaration order,
    // and the finder is handed the grid's graph.
    test::NodeGrid grid{10, 1};
    PathFinder finder{grid.graph};
};

TEST_F(FinderLine, StartEqualToGoalGivesNoLinksAndKeepsTheRequest)
{
    MovePath result = test::FilledPath(grid.At(5, 0));
    const PathRequest request = test::MakeRequest({3, 0}, {3, 0}, 5.0f, 16, 2);
    finder.FindPath(request, result);
    test::ExpectRequest(result, request);
    EXPECT_TRUE(result.links.empty());
    EXPECT_TRUE(result.points.empty());
    EXPECT_EQ(result.cost, 0.0f);
    // The filled path had a lock of 3, so the search resets this field too, although the request
    // does not carry it.
    EXPECT_EQ(result.animationLock, 0);
}

TEST_F(FinderLine, AnEndOffTheGraphLeavesTheResultAsItWas)
{
    // The first pair has its start one column left of the grid, the second its goal one column
    // past the last.
    for (const auto& [start, goal] : {std::pair{iVector2{-1, 0}, iVector2{4, 0}}, {iVector2{0, 0}, iVector2{10, 0}}}) {
        MovePath result = test::FilledPath(grid.At(5, 0));
        finder.FindPath(test::MakeRequest(start, goal, 20.0f), result);
        // These are the values FilledPath put in. When an end has no node, FindPath must leave the
        // result untouched, old links included.
        EXPECT_EQ(result.start, (iVector2{7, 7}));
        EXPECT_EQ(result.costBudget, 99.0f);
        EXPECT_EQ(result.links.size(), 1u);
        EXPECT_EQ(result.cost, 42.0f);
        EXPECT_EQ(result.animationLock, 3);
    }
    // A tree search reports a start off the graph with a null pointer, so callers must test the
    // result before using it.
    EXPECT_EQ(finder.BuildTree(test::MakeRequest({0, 3}, {}, 20.0f)), nullptr);
}

TEST_F(FinderLine, AnUnreachableGoalGivesAnEmptyPathWithTheRequest)
{
    grid.At(6, 0).links.clear();
    grid.At(7, 0).links.clear(); // no way from 6 to 7 in either direction
    MovePath result = test::FilledPath(grid.At(5, 0));
    // The budget of 50 far exceeds the seven steps from 1 to 8, so it is the missing link that
    // empties the path, not the budget.
    const PathRequest request = test::MakeRequest({1, 0}, {8, 0}, 50.0f);
    finder.FindPath(request, result);
    // Unlike an end off the graph, a goal that cannot be reached still replaces the old contents:
    // the request is stored and the links, points and cost are cleared.
    test::ExpectRequest(result, request);
    EXPECT_TRUE(result.links.empty());
    EXPECT_TRUE(result.points.empty());
    EXPECT_EQ(result.cost, 0.0f);
}

TEST_F(FinderLine, ARouteLongerThanTheBudgetKeepsOnlyItsPartWithinTheBudgetGoalEndFirst)
{
    MovePath result;
    // The full route costs 9. With a budget of 4 the five links nearest the goal are left out, and
    // the path ends at node 4 instead of being empty.
    finder.FindPath(test::MakeRequest({0, 0}, {9, 0}, 4.0f), result);
    ASSERT_EQ(result.links.size(), 4u);
    ASSERT_EQ(result.points.size(), 4u);
    for (std::int32_t i = 0; i < 4; ++i) {
        // Goal end first: the link into node 4, then 3, 2, 1.
        const Link* link = result.links[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->from, &grid.At(3 - i, 0)) << i;
        EXPECT_EQ(link->to, &grid.At(4 - i, 0)) << i;
        EXPECT_EQ(result.points[static_cast<std::size_t>(i)].node, &grid.At(4 - i, 0)) << i;
    }
    EXPECT_EQ(result.cost, 4.0f);

    // A route costing exactly the budget is kept whole. The result object is reused, so its four
    // old links must be replaced and not added to.
    finder.FindPath(test::MakeRequest({0, 0}, {9, 0}, 9.0f), result);
    ASSERT_EQ(result.links.size(), 9u);
    EXPECT_EQ(result.points.front().node, &grid.At(9, 0));
    EXPECT_EQ(result.links.back().Get()->from, &grid.At(0, 0));
    EXPECT_EQ(result.cost, 9.0f);
}

TEST_F(FinderLine, BlockedGoalsAreNeverReachedButABlockedStartIsLeft)
{
    const std::uint32_t enemy = KindBits(LinkKind::Enemy);
    // The bit sits on the node itself, not on the links into it, and counts only for requests that
    // block the same bit.
    grid.At(2, 0).blockingBits = static_cast<std::int32_t>(enemy);
    MovePath result;
    finder.FindPath(test::MakeRequest({0, 0}, {2, 0}, 20.0f, enemy), result);
    EXPECT_TRUE(result.links.empty());
    // The blocked bits are not held against the start, so a mover already standing on such a node
    // can still leave it.
    finder.FindPath(test::MakeRequest({2, 0}, {6, 0}, 20.0f, enemy), result);
    EXPECT_EQ(result.links.size(), 4u);
    // Not blocked for a mover that ignores the bit.
    finder.FindPath(test::MakeRequest({0, 0}, {2, 0}, 20.0f, KindBits(LinkKind::Fall)), result);
    EXPECT_EQ(result.links.size(), 2u);

    const std::shared_ptr<PathTree> tree = finder.BuildTree(test::MakeRequest({2, 0}, {}, 20.0f, enemy));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetEntries().size(), 10u);
    // Node 2 closes the row and there is no way round, so only nodes 0 and 1 remain.
    const std::shared_ptr<PathTree> cut = finder.BuildTree(test::MakeRequest({0, 0}, {}, 20.0f, enemy));
    EXPECT_EQ(cut->GetEntries().size(), 2u);
}

TEST_F(FinderLine, TreeBudgetsIncludeNodesCostingExactlyTheBudget)
{
    // A budget of 0 still gives a tree, holding the start alone, without a parent.
    const std::shared_ptr<PathTree> none = finder.BuildTree(test::MakeRequest({4, 0}, {}, 0.0f));
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->GetEntries().size(), 1u);
    EXPECT_EQ(none->GetEntries()[0]->node, &grid.At(4, 0));
    EXPECT_EQ(none->GetEntries()[0]->parent.node, nullptr);
    EXPECT_EQ(none->GetEntries()[0]->cost, 0.0f);

    const struct
    {
        float budget;
        // Counts from node 4: a budget of 2 takes in nodes 2 to 6, which is five, and 2.5 adds
        // none because costs are whole. A budget of 4 takes in 0 to 8, and 100 is limited by the
        // row's ten nodes.
        std::size_t entries;
    } cases[] = {{0.5f, 1}, {1.0f, 3}, {2.0f, 5}, {2.5f, 5}, {4.0f, 9}, {100.0f, 10}};
    for (const auto& c : cases) {
        const std::shared_ptr<PathTree> tree = finder.BuildTree(test::MakeRequest({4, 0}, {}, c.budget));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetEntries().size(), c.entries) << c.budget;
        for (const PathTreeEntry* entry : tree->GetEntries()) {
            EXPECT_LE(entry->cost, c.budget);
            // Sums of ones are exact in a float, so no tolerance is needed.
            EXPECT_EQ(entry->cost, static_cast<float>(std::abs(entry->node->tileX - 4)));
        }
    }
}

// Of two routes of equal cost the one through the node stored first wins.
TEST(PathFinderTest, EqualEstimatesTakeTheNodeStoredFirst)
{
    // Connecting the middle nodes in both orders shows that the order of the start's links does
    // not settle the tie; the left node must win both times.
    for (const bool leftFirst : {true, false}) {
        test::NodeGrid grid(3, 3);
        // S at the top, two middle nodes, G at the bottom; the air-blocked search is uniform-cost.
        const iVector2 start{1, 0}, goal{1, 2}, left{0, 1}, right{2, 1};
        for (const iVector2 middle : leftFirst ? std::vector{left, right} : std::vector{right, left}) {
            grid.Connect(start, middle);
            grid.Connect(middle, goal);
        }
        PathFinder finder(grid.graph);
        MovePath result;
        finder.FindPath(test::MakeRequest(start, goal, 10.0f, kAirKind), result);
        ASSERT_EQ(result.links.size(), 2u);
        // The first link is the one into the goal, so its source is the middle node the route went
        // through.
        EXPECT_EQ(result.links[0].node, &grid.At(0, 1)) << leftFirst;
        EXPECT_EQ(result.cost, 2.0f);
    }
}

TEST(PathFinderTest, JumpsRiseAtMostTheJumpHeightDropsOnlyStopForFall)
{
    test::NodeGrid grid(2, 12);
    grid.Connect({0, 11}, {0, 9}, LinkType::JumpUp);          // rises 2
    grid.Connect({1, 1}, {1, 11}, LinkType::Drop, kFallKind); // falls 10
    PathFinder finder(grid.graph);
    // Rows grow downwards, so going from 11 to 9 is a rise of 2: heights 2 and 3 pass, 1 does not.
    // The drop passes with a jump height of 0, and blocking fall stops it even with a height of 9.
    const struct
    {
        iVector2 start;
        iVector2 goal;
        std::uint32_t blocked;
        std::int32_t jumpHeight;
        bool reached;
    } cases[] = {
        {{0, 11}, {0, 9}, 0, 2, true}, {{0, 11}, {0, 9}, 0, 1, false},         {{0, 11}, {0, 9}, kAirKind, 3, true},
        {{1, 1}, {1, 11}, 0, 0, true}, {{1, 1}, {1, 11}, kFallKind, 9, false}, {{1, 1}, {1, 11}, kAirKind, 0, true},
    };
    for (const auto& c : cases) {
        const PathRequest request = test::MakeRequest(c.start, c.goal, 20.0f, c.blocked, c.jumpHeight);
        MovePath result;
        finder.FindPath(request, result);
        EXPECT_EQ(result.links.size(), c.reached ? 1u : 0u) << c.goal.y << ' ' << c.blocked << ' ' << c.jumpHeight;
        // The same request goes to both searches, because a link that is open to one and closed to
        // the other would make routes and trees disagree.
        const std::shared_ptr<PathTree> tree = finder.BuildTree(request);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->Contains(c.goal), c.reached) << c.goal.y << ' ' << c.blocked << ' ' << c.jumpHeight;
    }
}

// A blocked air link ends the scan of its node's links; another blocked link does not.
TEST(PathFinderTest, ABlockedAirLinkEndsTheScanOfItsNode)
{
    const std::uint32_t mapChange = KindBits(LinkKind::MapChange);
    // In the first case link 1 is not blocked itself, yet it is lost because the blocked air link
    // before it ends the scan. In "walk blocked" the same bit on a walk link costs only that link.
    // So the order of a node's links decides what can be reached.
    const struct
    {
        const char* name;
        std::vector<std::pair<LinkType, std::uint32_t>> links; // from (0, 0) to (1 + i, 0)
        std::uint32_t blocked;
        std::vector<bool> reached;
    } cases[] = {
        {"air blocked by map change",
         {{LinkType::Air, kAirKind | mapChange}, {LinkType::Air, kAirKind}},
         mapChange,
         {false, false}},
        {"air blocked by air", {{LinkType::Air, kAirKind}, {LinkType::Walk, 0}}, kAirKind, {false, false}},
        {"walk blocked", {{LinkType::Walk, mapChange}, {LinkType::Air, kAirKind}}, mapChange, {false, true}},
        {"nothing blocked", {{LinkType::Air, kAirKind | mapChange}, {LinkType::Air, kAirKind}}, 0, {true, true}},
        {"later air blocked",
         {{LinkType::Air, kAirKind}, {LinkType::Air, kAirKind | mapChange}, {LinkType::Air, kAirKind}},
         mapChange,
         {true, false, false}},
    };
    for (const auto& c : cases) {
        test::NodeGrid grid(4, 1);
        // Each target has a single link into it and none out, so there is no detour that could
        // hide a link that was not scanned.
        for (std::size_t i = 0; i < c.links.size(); ++i)
            grid.Connect({0, 0}, {static_cast<std::int32_t>(i) + 1, 0}, c.links[i].first, c.links[i].second);
        PathFinder finder(grid.graph);
        const std::shared_ptr<PathTree> tree = finder.BuildTree(test::MakeRequest({0, 0}, {}, 10.0f, c.blocked));
        ASSERT_NE(tree, nullptr);
        for (std::size_t i = 0; i < c.reached.size(); ++i) {
            const iVector2 target{static_cast<std::int32_t>(i) + 1, 0};
            EXPECT_EQ(tree->Contains(target), c.reached[i]) << c.name << ", link " << i;
            MovePath result;
            finder.FindPath(test::MakeRequest({0, 0}, target, 10.0f, c.blocked), result);
            // No target equals the start, so an empty path can only mean that the target was not
            // reached.
            EXPECT_EQ(result.links.empty(), !c.reached[i]) << c.name << ", link " << i;
        }
    }
}

// Two decks joined by a short ladder, a drop and its jump back, and an air shaft.
struct FinderDeck : public ::testing::Test
{
    FinderDeck() { Lay(grid); }

    // Static and given the grid to fill, so that a test can lay the same deck on grids of its own.
    static void Lay(test::NodeGrid& deck)
    {
        // Row 5 is the lower deck, columns 0 to 7, and row 3 the upper one, columns 1 to 7.
        deck.WalkRow(5, 0, 7);
        deck.WalkRow(3, 1, 7);
        deck.ConnectBoth({1, 5}, {1, 3}, LinkType::Ladder, KindBits(LinkKind::Ladder));
        deck.Connect({7, 3}, {7, 5}, LinkType::Drop, kFallKind);
        // This link rises 2 rows, so a mover with a jump height of 1 cannot take it and has to use
        // the ladder.
        deck.Connect({7, 5}, {7, 3}, LinkType::JumpUp);
        // Air links must come after a node's walk links: a blocked one ends the scan, and a walker
        // would lose whatever was stored behind it.
        deck.Connect({3, 5}, {3, 4}, LinkType::Air, kAirKind);
        deck.Connect({3, 4}, {4, 3}, LinkType::Air, kAirKind);
        deck.Connect({3, 4}, {2, 3}, LinkType::Air, kAirKind);
        deck.Connect({4, 3}, {5, 2}, LinkType::Air, kAirKind);
        deck.Connect({5, 2}, {6, 3}, LinkType::Air, kAirKind);
    }

    // Shortest costs by repeated relaxation over every link, for requests that block nothing.
    std::vector<float> RelaxedCosts(const PathRequest& request)
    {
        // Infinity marks a node not reached yet. Adding a link's cost leaves it infinite, so such
        // a node never improves another.
        std::vector<float> cost(static_cast<std::size_t>(kWidth * kHeight), std::numeric_limits<float>::infinity());
        const auto index = [](const GraphNode* node) {
            return static_cast<std::size_t>(node->tileX + node->tileY * kWidth);
        };
        cost[index(&grid.At(request.start.x, request.start.y))] = 0.0f;
        // Passes repeat until one changes nothing, so the result does not depend on the order in
        // which nodes are visited.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::int32_t y = 0; y < kHeight; ++y) {
                for (std::int32_t x = 0; x < kWidth; ++x) {
                    for (const Link& link : grid.At(x, y).links) {
                        const float through = cost[index(link.from)] + Path::GetLinkCost(link, request);
                        // The small margin keeps rounding differences between equally long routes
                        // from counting as improvements.
                        if (through < cost[index(link.to)] - 1e-5f) {
                            cost[index(link.to)] = through;
                            changed = true;
                        }
                    }
                }
            }
        }
        return cost;
    }

    static constexpr std::int32_t kWidth = 8;
    static constexpr std::int32_t kHeight = 6;
    test::NodeGrid grid{kWidth, kHeight};
    PathFinder finder{grid.graph};
};

TEST_F(FinderDeck, TreeCostsAreTheShortestWithinTheBudgetAndFollowTheParents)
{
    // The small budget cuts the tree off part way, while the large one takes in every node that
    // can be reached.
    for (const float budget : {3.5f, 100.0f}) {
        // Nothing is blocked and a jump height of 5 allows the rise of 2, because RelaxedCosts
        // applies neither rule and would otherwise expect too many nodes.
        const PathRequest request = test::MakeRequest({0, 5}, {}, budget, 0, 5);
        const std::shared_ptr<PathTree> tree = finder.BuildTree(request);
        ASSERT_NE(tree, nullptr);
        const std::vector<float> shortest = RelaxedCosts(request);
        std::size_t within = 0;
        // Nodes that cannot be reached are still infinite here, so they are not counted under
        // either budget.
        for (const float cost : shortest)
            within += cost <= budget ? 1 : 0;
        ASSERT_EQ(tree->GetEntries().size(), within) << budget;
        float previous = 0.0f;
        for (const PathTreeEntry* entry : tree->GetEntries()) {
            const GraphNode& node = *entry->node;
            EXPECT_NEAR(entry->cost, shortest[static_cast<std::size_t>(node.tileX + node.tileY * kWidth)], 1e-4f)
                << node.tileX << ',' << node.tileY;
            // Entries are listed by rising cost, equal costs allowed, which puts the start first.
            EXPECT_GE(entry->cost, previous);
            previous = entry->cost;
            // Only the start may lack a parent link; any other entry without one fails here.
            if (entry->parent.node == nullptr) {
                EXPECT_EQ(entry->node, &grid.At(0, 5));
                continue;
            }
            const Link* link = entry->parent.Get();
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->to, entry->node);
            PathTreeEntry parent;
            ASSERT_TRUE(tree->GetEntry(link->from, parent));
            // Compared exactly, since an entry's cost has to be the very sum of its parent's cost
            // and the link's cost.
            EXPECT_EQ(entry->cost, parent.cost + Path::GetLinkCost(*link, request));
        }
    }
}

TEST_F(FinderDeck, RoutesCostWhatTheTreeSaysForFlyersAndWalkers)
{
    const std::uint32_t walker = kAirKind;
    const std::uint32_t timid = kAirKind | kFallKind;
    // A flyer, a walker that may drop and jump, and a walker that may do neither, since a height
    // of 1 is below the deck's rise of 2.
    for (const auto& [blocked, jumpHeight] : {std::pair{0u, 3}, {walker, 3}, {timid, 1}}) {
        for (const iVector2 start : {iVector2{0, 5}, iVector2{7, 3}, iVector2{4, 3}}) {
            const std::shared_ptr<PathTree> tree =
                finder.BuildTree(test::MakeRequest(start, {}, 50.0f, blocked, jumpHeight));
            ASSERT_NE(tree, nullptr);
            std::vector<iVector2> tiles;
            tree->AppendTiles(tiles);
            // The tiles include the start, for which the route has no links, costs 0 and passes
            // the chain check without a step.
            for (const iVector2 goal : tiles) {
                PathTreeEntry entry;
                ASSERT_TRUE(tree->GetEntryAt(goal, entry));
                MovePath result;
                finder.FindPath(test::MakeRequest(start, goal, 50.0f, blocked, jumpHeight), result);
                // The two searches may add up different routes of equal length, so the costs are
                // compared with a tolerance.
                EXPECT_NEAR(result.cost, entry.cost, 1e-4f) << blocked << ' ' << goal.x << ',' << goal.y;
                // The links chain from the goal back to the start.
                const GraphNode* at = &grid.At(goal.x, goal.y);
                for (const LinkHandle& handle : result.links) {
                    const Link* link = handle.Get();
                    ASSERT_NE(link, nullptr);
                    EXPECT_EQ(link->to, at);
                    // The & binds before the &&, so this reads: air is blocked and the link is an
                    // air link.
                    EXPECT_FALSE(blocked & kAirKind && link->type == TypeNumber(LinkType::Air));
                    at = link->from;
                }
                EXPECT_EQ(at, &grid.At(start.x, start.y));
            }
        }
    }
    // Walkers climb the ladder, flyers take the shaft: from (3, 5) to (4, 3).
    MovePath walk, fly;
    finder.FindPath(test::MakeRequest({3, 5}, {4, 3}, 50.0f, walker, 3), walk);
    finder.FindPath(test::MakeRequest({3, 5}, {4, 3}, 50.0f, 0, 3), fly);
    // The other way round, by the jump at column 7, would cost 4 + 1 + 3 = 8, so the ladder wins.
    EXPECT_EQ(walk.cost, 6.0f); // two walks, the ladder, three walks
    EXPECT_EQ(walk.links.size(), 6u);
    ASSERT_EQ(fly.links.size(), 2u);
    // Straight up one row costs 0.5, then one column and one row together cost sqrt(1.25).
    EXPECT_FLOAT_EQ(fly.cost, 0.5f + std::sqrt(1.25f));
}

// What a search found, by tiles, so that searches over two copies of the deck compare: per entry or
// link the tile, the cost so far and the parent link (source tile and index).
using SearchRow = std::tuple<int, int, float, int, int, int>;

std::vector<SearchRow> TreeRows(const PathTree& tree)
{
    std::vector<SearchRow> rows;
    for (const PathTreeEntry* entry : tree.GetEntries()) {
        // The start has no parent node, so its row gets -1 for the source tile.
        const GraphNode* from = entry->parent.node;
        rows.emplace_back(entry->node->tileX, entry->node->tileY, entry->cost, from ? from->tileX : -1,
                          from ? from->tileY : -1, entry->parent.index);
    }
    // Sorting makes the comparison independent of the order in which the tree lists its entries.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<SearchRow> PathRows(const MovePath& path)
{
    std::vector<SearchRow> rows;
    for (const LinkHandle& handle : path.links) {
        // Each handle is followed without a check, so the path must come from a search on a graph
        // that still exists unchanged.
        const Link& link = *handle.Get();
        // The cost column holds the whole path's cost, the same in each row.
        rows.emplace_back(link.to->tileX, link.to->tileY, path.cost, link.from->tileX, link.from->tileY, handle.index);
    }
    // Left unsorted, so that two paths are equal only if their links also come in the same order.
    return rows;
}

// A search leaves its state in the nodes it touched (closed, queued with a parent, or waiting when
// the goal was found); the next search must start as on a fresh graph.
TEST_F(FinderDeck, ASearchAfterAnotherFindsWhatItFindsOnAFreshGraph)
{
    const struct
    {
        const char* name;
        bool firstIsTree;
        PathRequest first;
    } firsts[] = {
        {"route across both decks", false, test::MakeRequest({0, 5}, {7, 3}, 50.0f, 0, 3)},
        {"route left waiting nodes", false, test::MakeRequest({6, 3}, {5, 3}, 50.0f, 0, 3)},
        {"walker's route", false, test::MakeRequest({7, 5}, {2, 3}, 50.0f, kAirKind, 3)},
        {"wide tree", true, test::MakeRequest({4, 3}, {}, 50.0f, 0, 3)},
    };
    // They differ in mover, budget and direction, so marks or costs left by the first search would
    // meet different conditions.
    const PathRequest seconds[] = {
        test::MakeRequest({3, 5}, {6, 3}, 2.5f, 0, 3),
        test::MakeRequest({2, 3}, {0, 5}, 3.0f, kAirKind, 3),
        test::MakeRequest({5, 5}, {4, 3}, 40.0f, 0, 3),
    };
    for (const auto& first : firsts) {
        for (const PathRequest& second : seconds) {
            for (const bool secondIsTree : {true, false}) {
                // Both grids are laid anew for each combination, so the used one has exactly one
                // search behind it.
                test::NodeGrid fresh(kWidth, kHeight);
                Lay(fresh);
                PathFinder freshFinder(fresh.graph);
                test::NodeGrid used(kWidth, kHeight);
                Lay(used);
                PathFinder usedFinder(used.graph);
                MovePath firstPath;
                if (first.firstIsTree)
                    ASSERT_NE(usedFinder.BuildTree(first.first), nullptr);
                else
                    usedFinder.FindPath(first.first, firstPath);
                const std::string label = std::string(first.name) + (secondIsTree ? ", then a tree" : ", then a route");
                if (secondIsTree) {
                    const std::shared_ptr<PathTree> tree = usedFinder.BuildTree(second);
                    const std::shared_ptr<PathTree> expected = freshFinder.BuildTree(second);
                    ASSERT_NE(tree, nullptr) << label;
                    ASSERT_NE(expected, nullptr) << label;
                    // Costs are compared exactly: the same search on equal grids adds the same
                    // numbers in the same order.
                    EXPECT_EQ(TreeRows(*tree), TreeRows(*expected)) << label;
                } else {
                    MovePath path, expected;
                    usedFinder.FindPath(second, path);
                    freshFinder.FindPath(second, expected);
                    // Two empty paths would give equal, empty row lists and prove nothing, so the
                    // second request has to find a route.
                    EXPECT_FALSE(expected.IsEmpty()) << label;
                    EXPECT_EQ(PathRows(path), PathRows(expected)) << label;
                }
            }
        }
    }
}

} // namespace
} // namespace qrn
