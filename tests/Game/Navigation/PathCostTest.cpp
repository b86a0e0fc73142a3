/*
 * Pins down what a link costs, which way it points, how a MovePath keeps its links, points and
 * cost in step, and what the two search estimates return. The request's blocked kinds choose the
 * cost rule: with the air bit set, a link other than a ladder costs a flat 1, and without it the
 * distance counts. Paths are built from the goal end with AppendLink and used up from the back
 * with PopStep.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Navigation/PathFinder.h"
#include "NavigationTestSupport.h"

namespace qrn {
namespace {

constexpr std::uint32_t kAir = 128;

TEST(PathCostTest, LadderCostsStepEveryFiveRowsFromOneToThree)
{
    // Sixteen rows are the least that hold the longest ladder case, from row 15 up to row 0.
    test::NodeGrid grid(1, 16);
    const struct
    {
        // The cases sit on both sides of each step: 5 rows still cost 1 and 6 cost 2, 10 cost 2
        // and 11 cost 3. A ladder of no rows costs 1, not 0.
        std::int32_t rows;
        float cost;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {5, 1.0f}, {6, 2.0f}, {10, 2.0f}, {11, 3.0f}, {15, 3.0f}};
    for (const auto& c : cases) {
        const Link up{&grid.At(0, 15), &grid.At(0, 15 - c.rows), TypeNumber(LinkType::Ladder), 32};
        // Swapping the ends flips the sign of the row difference, which must not change the cost.
        const Link down{up.to, up.from, up.type, up.kind};
        for (const std::uint32_t blocked : {0u, kAir}) {
            PathRequest request;
            request.blockedKinds = blocked;
            EXPECT_EQ(Path::GetLinkCost(up, request), c.cost) << c.rows << " rows up, blocked " << blocked;
            EXPECT_EQ(Path::GetLinkCost(down, request), c.cost) << c.rows << " rows down, blocked " << blocked;
        }
    }
}

TEST(PathCostTest, FlyersPayDistanceWithRowsHalvedOthersPayOnePerLink)
{
    test::NodeGrid grid(4, 12);
    const struct
    {
        const char* name;
        LinkType type;
        iVector2 from;
        iVector2 to;
        // The cost is the root of columns squared plus half the rows squared: the slope gives
        // sqrt(1 + 0.25), the ten-row drop 10 / 2 = 5.
        float flying;
    } cases[] = {
        {"walk", LinkType::Walk, {0, 0}, {1, 0}, 1.0f},
        {"stacked floors", LinkType::Walk, {0, 3}, {0, 4}, 0.5f},
        {"slope", LinkType::Slope, {1, 3}, {2, 2}, std::sqrt(1.25f)},
        {"diagonal air", LinkType::Air, {2, 2}, {3, 3}, std::sqrt(1.25f)},
        {"ten-row drop", LinkType::Drop, {0, 1}, {0, 11}, 5.0f},
        {"jump up", LinkType::JumpUp, {3, 6}, {3, 2}, 2.0f},
    };
    for (const auto& c : cases) {
        const Link link{&grid.At(c.from.x, c.from.y), &grid.At(c.to.x, c.to.y), TypeNumber(c.type), 0};
        PathRequest request;
        // A blocked kind other than air keeps the distance rule, so the switch hangs on the air
        // bit alone and not on a non-empty mask.
        request.blockedKinds = KindBits(LinkKind::Enemy);
        EXPECT_FLOAT_EQ(Path::GetLinkCost(link, request), c.flying) << c.name;
        request.blockedKinds |= kAir;
        EXPECT_EQ(Path::GetLinkCost(link, request), 1.0f) << c.name;
    }
}

TEST(PathCostTest, DirectionsAreClampedToOneTile)
{
    test::NodeGrid grid(5, 12);
    const struct
    {
        iVector2 from;
        iVector2 to;
        // Each axis is cut to the range -1 to 1 by itself: from (0, 11) to (3, 1) is (3, -10),
        // which becomes (1, -1).
        iVector2 direction;
    } cases[] = {
        {{0, 11}, {3, 1}, {1, -1}}, {{2, 2}, {2, 2}, {0, 0}}, {{4, 0}, {2, 4}, {-1, 1}}, {{1, 5}, {1, 4}, {0, -1}}};
    for (const auto& c : cases) {
        const Link link{&grid.At(c.from.x, c.from.y), &grid.At(c.to.x, c.to.y), 0, 0};
        EXPECT_EQ(Path::GetLinkDirection(link), c.direction);
    }
}

TEST(PathCostTest, AppendingAndRecountingAgreeAndClearEmptiesEverything)
{
    test::NodeGrid grid(3, 12);
    grid.Connect({0, 11}, {0, 0}, LinkType::Ladder, 32); // 11 rows: 3
    grid.Connect({0, 0}, {1, 1}, LinkType::Air, kAir);   // sqrt(1.25)
    grid.Connect({1, 1}, {2, 1});                        // 1

    MovePath path;
    // The link into the goal goes in first. Each append also adds the node the link leads to, so
    // links[i] and points[i] belong to the same step.
    Path::AppendLink(path, grid.At(1, 1).links[0]);
    Path::AppendLink(path, grid.At(0, 0).links[0]);
    Path::AppendLink(path, grid.At(0, 11).links[0]);
    ASSERT_EQ(path.links.size(), 3u);
    EXPECT_EQ(path.links[1], (LinkHandle{&grid.At(0, 0), 0}));
    ASSERT_EQ(path.points.size(), 3u);
    EXPECT_EQ(path.points[0].node, &grid.At(2, 1));
    EXPECT_EQ(path.points[2].node, &grid.At(0, 0));
    EXPECT_EQ(path.points[2].kind, 0);
    EXPECT_EQ(path.points[2].value, 0);
    EXPECT_FLOAT_EQ(path.cost, 4.0f + std::sqrt(1.25f));

    // Recounting follows the links as they are now, under the path's own blocked kinds.
    path.blockedKinds = kAir;
    Path::UpdateCost(path);
    // With air blocked the air link now costs 1, so the sum is 3 + 1 + 1.
    EXPECT_EQ(path.cost, 5.0f);
    // The path holds handles into the nodes, so a change to the stored link reaches it at the next
    // recount.
    grid.At(0, 11).links[0].to = &grid.At(0, 5); // the ladder shrinks to 6 rows: 2
    Path::UpdateCost(path);
    EXPECT_EQ(path.cost, 4.0f);

    MovePath filled = test::FilledPath(grid.At(0, 0));
    filled.Clear();
    test::ExpectRequest(filled, PathRequest{});
    EXPECT_EQ(filled.animationLock, 0);
    EXPECT_TRUE(filled.links.empty());
    EXPECT_TRUE(filled.points.empty());
    EXPECT_EQ(filled.cost, 0.0f);
}

TEST(PathCostTest, DistanceEstimateHalvesRowsAndTheOtherIsZero)
{
    test::NodeGrid grid(4, 9);
    // Three columns and eight rows, the rows counted as 4, give sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(PathFinder::EstimateDistance(grid.At(0, 0), grid.At(3, 8)), 5.0f);
    EXPECT_FLOAT_EQ(PathFinder::EstimateDistance(grid.At(3, 8), grid.At(0, 0)), 5.0f);
    EXPECT_FLOAT_EQ(PathFinder::EstimateDistance(grid.At(2, 1), grid.At(2, 7)), 3.0f);
    EXPECT_EQ(PathFinder::EstimateDistance(grid.At(1, 1), grid.At(1, 1)), 0.0f);
    EXPECT_EQ(PathFinder::EstimateNone(grid.At(0, 0), grid.At(3, 8)), 0.0f);
}

} // namespace
} // namespace qrn

namespace qrn {

TEST(MovePathTest, PopStepDropsTheStepNearestTheStartAndRecounts)
{
    test::NodeGrid grid(4, 4);
    grid.Connect({0, 0}, {1, 0});                 // 1
    grid.Connect({1, 0}, {1, 3}, LinkType::Drop); // 1 under the air block
    grid.Connect({1, 3}, {2, 3});                 // 1
    MovePath path;
    path.blockedKinds = kAir;
    // Destination first: the walker takes entries from the end.
    Path::AppendLink(path, grid.At(1, 3).links[0]);
    Path::AppendLink(path, grid.At(1, 0).links[0]);
    Path::AppendLink(path, grid.At(0, 0).links[0]);
    EXPECT_TRUE(path.HasDropLink());

    path.PopStep();
    // Links and points must shrink together, or the last point would no longer be the end of the
    // last link.
    ASSERT_EQ(path.links.size(), 2u);
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.links.back(), (LinkHandle{&grid.At(1, 0), 0}));
    EXPECT_EQ(path.points.back().node, &grid.At(1, 3));
    EXPECT_EQ(path.cost, 2.0f);
    EXPECT_TRUE(path.HasDropLink());

    path.PopStep(); // the drop goes
    // The answer comes from the links still in the path, so it turns false as soon as the only
    // drop is popped.
    EXPECT_FALSE(path.HasDropLink());
    EXPECT_EQ(path.cost, 1.0f);
    path.PopStep();
    path.PopStep(); // nothing left to pop
    EXPECT_TRUE(path.links.empty());
    EXPECT_TRUE(path.points.empty());
    EXPECT_EQ(path.cost, 0.0f);
    EXPECT_FALSE(path.HasDropLink());
}

} // namespace qrn
