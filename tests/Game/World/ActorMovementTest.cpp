/*
 * Checks what a unit reports about its own movement when its state is set by hand. A test writes
 * the link, wait timer, AI order or path into the unit and then asks one question, so no real
 * graph and no update loop is involved. The fixture owns two nodes and one unit, and GoogleTest
 * builds a new fixture for each test, so links and flags set in one test don't reach the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Navigation/LinkKind.h"
#include "Game/World/Actor.h"

namespace qrn {
namespace actor_movement_test {

class ActorMovementTest : public ::testing::Test
{
protected:
    ActorMovementTest() : unit(std::make_shared<ActorDefinition>())
    {
        // Room for eight links, so the six pushes of the longest loop don't reallocate and
        // references to earlier links stay valid.
        from.links.reserve(8);
        to.tileY = 3;
    }

    // The unit on a new link of the type from `from` to `to`.
    void OnLink(LinkType type)
    {
        from.links.push_back({&from, &to, TypeNumber(type), 0});
        unit.locomotion.node = &from;
        // The handle is taken from the element stored in the vector, after the push, not from a
        // temporary.
        unit.locomotion.link = Graph::GetLinkHandle(from.links.back());
    }

    GraphNode from;
    GraphNode to;
    Actor unit;
};

TEST_F(ActorMovementTest, TheLinkTypeTellsLaddersFromAirborneSteps)
{
    // No link has been set yet, so both answers are false.
    EXPECT_FALSE(unit.IsOnVerticalStep());
    EXPECT_FALSE(unit.IsOnAirborneStep());
    struct Case
    {
        LinkType type;
        bool vertical;
        bool airborne;
    };
    const Case cases[] = {
        {LinkType::Walk, false, false}, {LinkType::Ladder, true, false}, {LinkType::Slope, false, false},
        {LinkType::Drop, false, true},  {LinkType::JumpUp, false, true}, {LinkType::Air, false, true},
    };
    for (const Case& c : cases) {
        // Each pass adds a link and moves the unit onto it; the earlier links stay in the node.
        OnLink(c.type);
        EXPECT_EQ(unit.IsOnVerticalStep(), c.vertical) << TypeNumber(c.type);
        EXPECT_EQ(unit.IsOnAirborneStep(), c.airborne) << TypeNumber(c.type);
    }
    // An index below 0 is no link.
    unit.locomotion.link.index = -1;
    // The last link was of type Air, which counted as airborne, and the node is still set. The
    // index alone turns the answer to false.
    EXPECT_FALSE(unit.IsOnAirborneStep());
    unit.locomotion.ClearLink();
    EXPECT_FALSE(unit.locomotion.IsOnLink());
}

TEST_F(ActorMovementTest, LandingsJumpsHitsAndWaitsBlockTheUnit)
{
    struct Case
    {
        const char* animation;
        float wait;
        int lock;
    };
    // Names are matched by case: "Land" locks, "land" does not. "Idle" locks only through a wait
    // above zero, so 0.2 gives 1 and -0.1 gives 0.
    const Case cases[] = {
        {"Land", 0.0f, 1}, {"LandHeavy", 0.0f, 1}, {"JumpUp", 0.0f, 1}, {"Hit_back", 0.0f, 1}, {"Walk", 0.0f, 0},
        {"land", 0.0f, 0}, {"", 0.0f, 0},          {"Idle", 0.2f, 1},   {"Idle", -0.1f, 0},    {"InAir", 0.0f, 0},
    };
    for (const Case& c : cases) {
        unit.locomotion.waitTimer = c.wait;
        // The lock starts at the opposite of the expected value, so the call has to write it in
        // both directions: "Walk" must clear a 1 and "Land" must replace a 0.
        unit.locomotion.path.animationLock = 1 - c.lock;
        unit.UpdateBlockingAnimation(c.animation);
        EXPECT_EQ(unit.locomotion.path.animationLock, c.lock) << c.animation << " " << c.wait;
    }
}

TEST_F(ActorMovementTest, MeleeIsReadyWithATargetOrAnAIMeleeOrder)
{
    EXPECT_FALSE(unit.IsMeleeReady());
    unit.aiOrder.kind = AIOrderKind::Melee;
    EXPECT_FALSE(unit.IsMeleeReady()); // the order is not chosen yet
    // A melee order counts only together with this turn state. Once a target is listed, the unit
    // is ready even while its order is Fire.
    unit.aiTurnState = 2;
    EXPECT_TRUE(unit.IsMeleeReady());
    unit.aiOrder.kind = AIOrderKind::Fire;
    EXPECT_FALSE(unit.IsMeleeReady());
    unit.meleeTargets = {17};
    EXPECT_TRUE(unit.IsMeleeReady());
}

TEST_F(ActorMovementTest, TheWalkInputGoesToTheCharacterWhenItHasOne)
{
    std::vector<std::string> asked;
    EXPECT_TRUE(unit.StartWalkAnimation([&](const std::string& input) {
        asked.push_back(input);
        return true;
    }));
    EXPECT_FALSE(unit.StartWalkAnimation([&](const std::string& input) {
        asked.push_back(input);
        return false;
    }));
    // An empty function gives false and is not called, so `asked` holds just the two earlier
    // requests.
    EXPECT_FALSE(unit.StartWalkAnimation({}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Walk", "Walk"}));
    // A unit's animation-started flag is left as it was.
    EXPECT_FALSE(unit.animationStarted);
}

TEST_F(ActorMovementTest, TheTargetTileIsTheGoalOfThePath)
{
    // Standing on a link does not change the target: it stays the unit's own tile until the link
    // is appended to the path. Then it is the end node's tile, with x from this test and y from
    // the constructor.
    unit.SetPosition({250.0f, 130.0f});
    to.tileX = 9;
    OnLink(LinkType::Walk);
    EXPECT_EQ(unit.GetTargetTile(), iVector2(2, 2));
    Path::AppendLink(unit.locomotion.path, unit.locomotion.link);
    EXPECT_EQ(unit.GetTargetTile(), iVector2(9, 3));
}

} // namespace actor_movement_test
} // namespace qrn
