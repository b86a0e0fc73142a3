#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Navigation/LinkKind.h"
#include "tests/Game/Battle/LocomotionTestSupport.h"

namespace qrn::test {
namespace locomotion_planning_test {

// A corridor along row 1.
const std::vector<std::string> kCorridorRows = {
    "........", //
    "........", //
    "########", //
};

// A link by the columns of its ends along row 1.
using Step = std::pair<int, int>;

class LocomotionPlanningTest : public LocomotionTest
{
protected:
    LocomotionPlanningTest() : map(maps.AddMap(kCorridorRows)) { maps.Build(); }

    // A unit at column 4 that locked doors and air block.
    Actor& Planner()
    {
        return AddUnit(4, 1, "royalists", [](ActorDefinition& definition) {
            definition.PathBlock = PathBlock::Air | PathBlock::DoorLocked;
            definition.WalkDistance = 4.0f;
            definition.RunDistance = 6.0f;
        });
    }

    // Puts the unit on the link from its node to the column, `elapsed` seconds along it.
    void PutOnLink(Actor& unit, int toColumn, float elapsed)
    {
        GraphNode* node = unit.locomotion.node;
        Link* link = LinkBetween({node->tileX, node->tileY}, {toColumn, node->tileY});
        ASSERT_NE(link, nullptr);
        unit.locomotion.link = {node, static_cast<std::int32_t>(link - node->links.data())};
        unit.locomotion.linkTime = elapsed;
        unit.locomotion.linkDuration = 0.25f;
    }

    // The path's links in the order they are stored: the goal's first, the one followed first last.
    static std::vector<Step> Steps(const MovePath& path)
    {
        std::vector<Step> steps;
        for (const LinkHandle& handle : path.links) {
            const Link* link = handle.Get();
            EXPECT_NE(link, nullptr);
            EXPECT_EQ(link->from->tileY, 1);
            EXPECT_EQ(link->to->tileY, 1);
            steps.emplace_back(link->from->tileX, link->to->tileX);
        }
        return steps;
    }

    TileMap& map;
};

TEST_F(LocomotionPlanningTest, TheLinkTheUnitIsOnIsFinishedOrReversedBeforeThePath)
{
    struct Case
    {
        const char* name;
        // The column the unit's link leads to (-1: no link) and how far along it the unit is.
        int linkTo;
        float elapsed;
        iVector2 direction;
        int targetColumn;
        std::vector<Step> expected;
    };
    const Case cases[] = {
        // Without a link the path is the search's from the unit's node.
        {"no link", -1, 0.0f, {1, 0}, 6, {{5, 6}, {4, 5}}},
        // Part-way to its own cell: no search, only the link to finish or to turn back on.
        {"finishing, to its own cell", 5, 0.1f, {1, 0}, 4, {{4, 5}}},
        {"turning back, to its own cell", 5, 0.1f, {-1, 0}, 4, {{5, 4}}},
        // Elsewhere the search runs from the node and the chosen link is followed first.
        {"finishing, then on", 5, 0.1f, {1, 0}, 6, {{5, 6}, {4, 5}, {4, 5}}},
        {"turning back, then on", 5, 0.1f, {-1, 0}, 2, {{3, 2}, {4, 3}, {5, 4}}},
        // At the very start of the link its own cell is searched for too, and the link still
        // comes first.
        {"at the start of the link", 5, 0.0f, {1, 0}, 6, {{5, 6}, {4, 5}, {4, 5}}},
        // A direction across the link chooses nothing; asked for its own cell part-way, the
        // search itself gives the link to finish.
        {"across the link", 5, 0.1f, {0, -1}, 6, {{5, 6}, {4, 5}}},
        {"across the link, to its own cell", 5, 0.1f, {0, 1}, 4, {{4, 5}}},
    };
    Actor& unit = Planner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.locomotion.ClearLink();
        if (c.linkTo >= 0)
            PutOnLink(unit, c.linkTo, c.elapsed);
        MovePath out;
        // Whatever the output held is replaced.
        Path::AppendLink(out, *LinkBetween({0, 1}, {1, 1}));
        locomotion->PlanPathFromCurrentLink(unit, {c.targetColumn, 1}, c.direction, out);
        EXPECT_EQ(Steps(out), c.expected);
        EXPECT_EQ(out.links.size(), out.points.size());
    }
}

TEST_F(LocomotionPlanningTest, ALinkIntoACellThatBlocksTheUnitIsNotFinished)
{
    Actor& unit = Planner();
    PutOnLink(unit, 5, 0.1f);
    // A locked door closes the cell ahead.
    maps.NodeAt(5, 1).blockingBits |= KindBits(LinkKind::DoorLocked);
    MovePath out;
    locomotion->PlanPathFromCurrentLink(unit, {2, 1}, {1, 0}, out);
    EXPECT_EQ(Steps(out), (std::vector<Step>{{3, 2}, {4, 3}}));

    // Turning back is not held up by what blocks the cell ahead.
    locomotion->PlanPathFromCurrentLink(unit, {2, 1}, {-1, 0}, out);
    EXPECT_EQ(Steps(out), (std::vector<Step>{{3, 2}, {4, 3}, {5, 4}}));
}

TEST_F(LocomotionPlanningTest, AUnitOffTheGraphGetsOnlyItsLink)
{
    Actor& unit = Planner();
    PutOnLink(unit, 5, 0.1f);
    unit.locomotion.node = nullptr;
    MovePath out;
    // The search needs the unit's node; the link is kept all the same.
    locomotion->PlanPathFromCurrentLink(unit, {6, 1}, {1, 0}, out);
    EXPECT_EQ(Steps(out), (std::vector<Step>{{4, 5}}));
}

} // namespace locomotion_planning_test
} // namespace qrn::test
