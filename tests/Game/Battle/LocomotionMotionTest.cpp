/*
 * Checks the timing, positions, animations, sounds and effects of units moving along single links
 * and short paths. Most tests build loose graph nodes instead of a map, put a unit on one, hand it
 * links through SetPath and advance it with UpdateUnit. Tiles are 120 wide and 60 high, and the
 * resting point of node (x, y) is (120x + 60, 60y + 60), with y growing downwards. Durations come
 * from ComputeLinkDuration and positions from InterpolateLink. The current link stays at the back
 * of the path until it is finished, and leftover frame time goes on to the next link.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Navigation/LinkKind.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "tests/Game/Battle/LocomotionTestSupport.h"

namespace qrn::test {
namespace locomotion_motion_test {

constexpr float kFrame = 1.0f / 60.0f;

// Graph nodes outside any map, for links of any shape.
class LooseNodes
{
public:
    // Creates a new node on each call, even for coordinates used before, so a test must keep the
    // reference if it needs the same node again.
    GraphNode& At(int x, int y)
    {
        auto node = std::make_unique<GraphNode>();
        node->tileX = x;
        node->tileY = y;
        node->localX = x;
        node->localY = y;
        node->flags = GraphNode::kFloor;
        node->links.reserve(8); // links handed out stay where they are
        nodes_.push_back(std::move(node));
        return *nodes_.back();
    }

    // Links run one way; a way back needs a second call. The pointer points into the vector of the
    // from node and holds only while that node has at most the 8 links reserved in At, since a
    // ninth may move them all.
    static Link* Connect(GraphNode& from, GraphNode& to, LinkType type)
    {
        from.links.push_back({&from, &to, TypeNumber(type), 0});
        return &from.links.back();
    }

private:
    // Held by pointer so that nodes keep their address when the vector grows; links and units
    // refer to them by address.
    std::vector<std::unique_ptr<GraphNode>> nodes_;
};

class LocomotionMotionTest : public LocomotionTest
{
protected:
    // Speeds are in tiles per second: columns for walking, rows for ladders.
    Actor& Walker(float walkSpeed = 4.0f, float climbSpeed = 5.0f)
    {
        return AddUnit(0, 0, "royalists", [&](ActorDefinition& d) {
            d.WalkSpeed = walkSpeed;
            d.ClimbSpeed = climbSpeed;
        });
    }

    // The unit at rest on the node.
    static void Stand(Actor& unit, GraphNode& node)
    {
        // Sets node and position together. Tests that set only the node leave the unit where
        // AddUnit put it until the next UpdateUnit places it.
        unit.locomotion.node = &node;
        unit.SetPosition(LocomotionSimulator::GetRestingPoint(unit, node));
    }

    LooseNodes nodes;
};

TEST_F(LocomotionMotionTest, LinkDurationsFollowTheLinkType)
{
    Actor& unit = Walker();
    GraphNode& start = nodes.At(5, 20);
    struct Case
    {
        const char* name;
        int dx;
        int dy;
        LinkType type;
        float seconds;
    };
    // Walk and slope count columns only, air takes the straight distance, so 3 by 4 gives 5 tiles
    // at speed 4, and a ladder counts rows at climb speed. Drops and climbs back up ignore both
    // speeds and follow an arc with an acceleration of 40 rows per second squared. Two rows up
    // means rising 3 rows in sqrt(3 / 20) s and falling 1 row in sqrt(1 / 20) s.
    const Case cases[] = {
        {"drop of 0 rows", 1, 0, LinkType::Drop, 0.25f},
        {"drop of 10 rows", 1, 10, LinkType::Drop, 0.85f},
        {"climb back up 2 rows", -1, -2, LinkType::JumpUp, std::sqrt(0.15f) + std::sqrt(0.05f)},
        {"one column at walk speed 4", 1, 0, LinkType::Walk, 0.25f},
        {"slope step of one column", -1, 1, LinkType::Slope, 0.25f},
        {"air link diagonal", 3, 4, LinkType::Air, 5.0f / 4.0f},
        {"ladder of 3 rows at climb speed 5", 0, -3, LinkType::Ladder, 0.6f},
    };
    for (const Case& c : cases) {
        GraphNode& target = nodes.At(start.tileX + c.dx, start.tileY + c.dy);
        // All seven cases hang their link on the same start node, which stays within the 8 links
        // reserved for it.
        const Link* link = LooseNodes::Connect(start, target, c.type);
        // The last argument is the duration held so far. Passing -1 makes a known type that falls
        // back to it fail the check.
        EXPECT_NEAR(locomotion->ComputeLinkDuration(unit, *link, -1.0f), c.seconds, 1e-5f) << c.name;
    }
    // A type it does not know keeps the duration it had.
    Link unknown{&start, &nodes.At(6, 20), 6, 0};
    EXPECT_EQ(locomotion->ComputeLinkDuration(unit, unknown, 0.4f), 0.4f);

    // The drop arc: full speed from 7.5 rows on.
    EXPECT_NEAR(LocomotionSimulator::DropDuration(7.5f), 0.75f, 1e-6f);
    // A drop first hops up for 0.125 s and comes back to its starting height after another 0.125
    // s, so even 0 rows take 0.25 s.
    EXPECT_NEAR(LocomotionSimulator::DropDuration(0.0f), 0.25f, 1e-6f);
    // The first 7.5 rows take 0.75 s, and the other 2.5 rows at 25 rows per second add 0.1 s.
    EXPECT_NEAR(LocomotionSimulator::DropDuration(10.0f), 0.85f, 1e-6f);
    EXPECT_NEAR(LocomotionSimulator::JumpUpDuration(-2.0f), 0.6109f, 1e-4f);
}

TEST_F(LocomotionMotionTest, ALadderWithItsOwnClimbSpeedSetsTheClimb)
{
    Actor& unit = Walker(4.0f, 5.0f);
    GraphNode& foot = nodes.At(2, 10);
    // Four rows take 0.8 s at the unit's climb speed of 5 and 2 s at the ladder's speed of 2.
    const Link* up = LooseNodes::Connect(foot, nodes.At(2, 6), LinkType::Ladder);
    auto made = std::make_unique<Ladder>();
    made->climbSpeed = 2.0f;
    Ladder& ladder = maps.Add(std::move(made));
    EXPECT_NEAR(locomotion->ComputeLinkDuration(unit, *up, 0.0f), 0.8f, 1e-6f);
    // The ladder counts only once the unit's nodeEntityId names it. Being in the world is not
    // enough, as the check before this shows.
    unit.locomotion.nodeEntityId = ladder.id;
    EXPECT_NEAR(locomotion->ComputeLinkDuration(unit, *up, 0.0f), 2.0f, 1e-6f);
    // A speed of 0 leaves the unit's own.
    ladder.climbSpeed = 0.0f;
    EXPECT_NEAR(locomotion->ComputeLinkDuration(unit, *up, 0.0f), 0.8f, 1e-6f);
}

TEST_F(LocomotionMotionTest, PositionsOnTheLinkAtSampleTimes)
{
    Actor& unit = Walker();
    GraphNode& ledge = nodes.At(1, 0);
    Link* drop = LooseNodes::Connect(ledge, nodes.At(2, 10), LinkType::Drop);
    GraphNode& low = nodes.At(4, 5);
    Link* climb = LooseNodes::Connect(low, nodes.At(3, 3), LinkType::JumpUp);
    Link* walk = LooseNodes::Connect(low, nodes.At(5, 5), LinkType::Walk);
    const fpVector2 top = LocomotionSimulator::GetRestingPoint(unit, ledge);
    EXPECT_EQ(top, fpVector2(180.0f, 60.0f));

    unit.locomotion.node = &ledge;
    unit.locomotion.link = Graph::GetLinkHandle(*drop);
    // The duration of a 10-row drop. At 0.75 s the unit is 7.5 rows down, which is 450, and 0.05 s
    // at 25 rows per second adds 1.25 rows, giving 525.
    const float d = 0.85f;
    // Up to the peak 0.3125 rows above the start, full speed from 0.75 s on, then the target.
    EXPECT_NEAR(locomotion->InterpolateLink(unit, 0.125f, d).y, top.y - 18.75f, 1e-3f);
    EXPECT_NEAR(locomotion->InterpolateLink(unit, 0.75f, d).y, top.y + 450.0f, 1e-3f);
    EXPECT_NEAR(locomotion->InterpolateLink(unit, 0.8f, d).y, top.y + 525.0f, 1e-3f);
    const float u = 0.5f / d;
    // Sideways the drop eases out: fast at first and slowing towards the target. With u about
    // 0.588 the unit has covered about 0.83 of the column, or nearly 100 of 120.
    EXPECT_NEAR(locomotion->InterpolateLink(unit, 0.5f, d).x, top.x + 120.0f * (1.0f - (u - 1.0f) * (u - 1.0f)), 1e-3f);
    EXPECT_EQ(locomotion->InterpolateLink(unit, d, d), fpVector2(300.0f, 660.0f));

    // Climbing back up 2 rows peaks one row above the target, at sqrt(0.15) s.
    unit.locomotion.node = &low;
    unit.locomotion.link = Graph::GetLinkHandle(*climb);
    const float climbTime = LocomotionSimulator::JumpUpDuration(-2.0f);
    // The rise covers three rows, from y 360 to 180, while the target rests at 240. Sideways this
    // link is linear in time, unlike the drop.
    const fpVector2 peak = locomotion->InterpolateLink(unit, std::sqrt(0.15f), climbTime);
    EXPECT_NEAR(peak.y, 360.0f - 180.0f, 1e-3f);
    EXPECT_NEAR(peak.x, 540.0f - 120.0f * std::sqrt(0.15f) / climbTime, 1e-3f);

    // Walking is linear; no duration stays at the start.
    unit.locomotion.link = Graph::GetLinkHandle(*walk);
    // A quarter of the duration gives a quarter of the column, 30 of 120. The zero duration in the
    // next check must not lead to a division by zero.
    EXPECT_EQ(locomotion->InterpolateLink(unit, 0.1f, 0.4f), fpVector2(570.0f, 360.0f));
    EXPECT_EQ(locomotion->InterpolateLink(unit, 0.0f, 0.0f), fpVector2(540.0f, 360.0f));
}

TEST_F(LocomotionMotionTest, AWalkAlongThePathEndsAtItsGoalFacingTheWay)
{
    Actor& unit = Walker(4.0f);
    GraphNode& a = nodes.At(3, 2);
    GraphNode& b = nodes.At(2, 2);
    GraphNode& c = nodes.At(1, 2);
    Stand(unit, a);
    SetPath(unit, {LooseNodes::Connect(a, b, LinkType::Walk), LooseNodes::Connect(b, c, LinkType::Walk)});
    EXPECT_FLOAT_EQ(unit.locomotion.path.cost, 2.0f);

    locomotion->UpdateUnit(0.1f, unit);
    EXPECT_EQ(unit.locomotion.node, &a);
    // 0.1 s at 4 columns per second is 0.4 of a column, or 48. The speed checked below is the same
    // movement per second, 480.
    EXPECT_NEAR(unit.GetPosition().x, 420.0f - 48.0f, 1e-3f);
    EXPECT_EQ(unit.direction.x, -1.0f);
    EXPECT_NEAR(unit.movementSpeed, 480.0f, 1e-2f);
    EXPECT_TRUE(unit.locomotion.IsMoving());
    // The first link ends part-way through the frame; the rest of the frame goes on the next one.
    locomotion->UpdateUnit(0.2f, unit);
    EXPECT_EQ(unit.locomotion.node, &b);
    EXPECT_EQ(unit.locomotion.previousNode, &a);
    EXPECT_EQ(unit.locomotion.path.links.size(), 1u);
    EXPECT_FLOAT_EQ(unit.locomotion.path.cost, 1.0f);
    // Of the 0.3 s so far, 0.25 s went into the first link and 0.05 s is carried over to the
    // second.
    EXPECT_NEAR(unit.locomotion.linkTime, 0.05f, 1e-5f);
    EXPECT_FALSE(unit.locomotion.arrived);

    locomotion->UpdateUnit(1.0f, unit);
    EXPECT_EQ(unit.locomotion.node, &c);
    EXPECT_FALSE(unit.locomotion.HasPath());
    EXPECT_FALSE(unit.locomotion.IsOnLink());
    EXPECT_TRUE(unit.locomotion.arrived);
    EXPECT_EQ(unit.GetPosition(), fpVector2(180.0f, 180.0f));
    // Only the player's units look for something to use where they arrive.
    EXPECT_TRUE(interactionQueries.empty());

    // Standing still it idles.
    TakeAnimations(unit);
    // Arrival and idling fall in different updates, so the record is emptied first and one more
    // frame is run.
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(TakeAnimations(unit), std::vector<std::string>{"idle"});
    EXPECT_FALSE(unit.locomotion.IsMoving());
    EXPECT_EQ(unit.movementSpeed, 0.0f);
}

TEST_F(LocomotionMotionTest, APlayerUnitThatArrivesLooksForSomethingToUse)
{
    // The faction decides here: the same kind of arrival by a royalists unit in the test above
    // makes no query.
    Actor& unit = AddUnit(0, 0, "cowbots");
    GraphNode& a = nodes.At(0, 0);
    unit.locomotion.node = &a;
    SetPath(unit, {LooseNodes::Connect(a, nodes.At(1, 0), LinkType::Walk)});
    locomotion->UpdateUnit(1.0f, unit);
    EXPECT_EQ(interactionQueries, std::vector<std::string>{std::to_string(unit.id.value) + " 1"});
    // The walk input goes to its character while it moves.
    EXPECT_EQ(inputs, std::vector<std::string>{std::to_string(unit.id.value) + " Walk"});
}

TEST_F(LocomotionMotionTest, ADisplacedUnitFallsThreeRowsInAbout0387Seconds)
{
    Actor& unit = Walker();
    GraphNode& floor = nodes.At(2, 8);
    unit.locomotion.node = &floor;
    // fallHeight is the height above the node's resting point in rows. The node is already the
    // floor, and UpdateUnit counts the height down to 0.
    unit.locomotion.fallHeight = 3.0f;
    float elapsed = 0.0f;
    std::vector<std::string> played;
    // The time limit ends the loop if the unit never lands, so the test fails instead of hanging.
    while (unit.locomotion.fallHeight > 0.0f && elapsed < 1.0f) {
        locomotion->UpdateUnit(kFrame, unit);
        elapsed += kFrame;
        // Skipped on the landing frame, where the height is 0 and the animation is already the
        // landing one; that is left for the checks after the loop.
        if (unit.locomotion.fallHeight > 0.0f) {
            EXPECT_NEAR(unit.GetPosition().y, 540.0f - 60.0f * unit.locomotion.fallHeight, 1e-3f);
            EXPECT_EQ(TakeAnimations(unit), std::vector<std::string>{"fall"});
        }
    }
    EXPECT_NEAR(elapsed, std::sqrt(3.0f / 20.0f), kFrame);
    EXPECT_EQ(unit.GetPosition(), fpVector2(300.0f, 540.0f));
    EXPECT_EQ(unit.locomotion.fallSpeed, 0.0f);
    // Without a previous node the landing is a light one.
    EXPECT_EQ(TakeAnimations(unit), std::vector<std::string>{"land"});
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"land_soft"});

    // The fall speed is capped at 25 rows per second.
    unit.locomotion.fallHeight = 100.0f;
    // The cap is reached after 0.625 s and the unit falls only about 17 of the 100 rows in this
    // second. It is therefore still in the air, and the speed has not been set back to 0 by a
    // landing.
    for (int frame = 0; frame < 60; ++frame)
        locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.locomotion.fallSpeed, 25.0f);
}

TEST_F(LocomotionMotionTest, DropsOfMoreThanNineRowsLandHeavily)
{
    struct Case
    {
        int rows;
        const char* sound;
        const char* airborne;
    };
    // Ten rows land heavily and nine do not, which fixes the limit. The airborne animation has a
    // limit of its own, somewhere between 3 and 9 rows.
    for (const Case& c :
         {Case{10, "land_heavy", "fall"}, Case{9, "land_soft", "fall"}, Case{3, "land_soft", "fallLight"}}) {
        Actor& unit = Walker();
        GraphNode& ledge = nodes.At(0, 0);
        unit.locomotion.node = &ledge;
        SetPath(unit, {LooseNodes::Connect(ledge, nodes.At(1, c.rows), LinkType::Drop)});
        // Empties the record so that the later check sees just the landing sound of this drop.
        TakeSounds();
        locomotion->UpdateUnit(kFrame, unit);
        EXPECT_EQ(TakeAnimations(unit), std::vector<std::string>{c.airborne}) << c.rows;
        EXPECT_LE(RunUntilStill(unit, kFrame, 120), 120) << c.rows;
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{c.sound}) << c.rows;
        EXPECT_EQ(TakeAnimations(unit), (std::vector<std::string>{"land", c.airborne})) << c.rows;
        locomotion->UpdateUnit(kFrame, unit);
        EXPECT_EQ(TakeAnimations(unit), std::vector<std::string>{"idle"}) << c.rows;
        EXPECT_EQ(unit.locomotion.node->tileY, c.rows);
    }
}

TEST_F(LocomotionMotionTest, AClimbBackUpStartsOnAFreshFrameAndSpawnsAJetpackAboveTwoRows)
{
    Actor& unit = Walker();
    GraphNode& low = nodes.At(0, 5);
    GraphNode& high = nodes.At(1, 2);
    unit.locomotion.node = &low;
    SetPath(unit, {LooseNodes::Connect(low, high, LinkType::JumpUp)});
    locomotion->UpdateUnit(kFrame, unit);
    // Taken, but no time spent on it yet.
    ASSERT_TRUE(unit.locomotion.IsOnLink());
    EXPECT_EQ(unit.locomotion.linkTime, 0.0f);
    EXPECT_EQ(TakeAnimations(unit), std::vector<std::string>{"jumpLight"});
    // The jetpack is created as soon as the link is taken, attached to the unit but switched off.
    ASSERT_TRUE(unit.locomotion.jetpackEffectId.IsValid());
    const auto* jetpack = dynamic_cast<const Effect*>(GetWorld().registry.Find(unit.locomotion.jetpackEffectId));
    ASSERT_NE(jetpack, nullptr);
    EXPECT_EQ(jetpack->attachedId, unit.id);
    EXPECT_FALSE(jetpack->on);
    // The character's in-air animation switches it on.
    currentAnimations[unit.id.value] = "InAirUp";
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_TRUE(jetpack->on);
    // Copied because landing clears the unit's own id, and the copy is needed to look the effect
    // up afterwards.
    const IDType<Entity> jetpackId = unit.locomotion.jetpackEffectId;
    currentAnimations.clear();
    EXPECT_LE(RunUntilStill(unit, kFrame, 120), 120);
    EXPECT_EQ(unit.locomotion.node, &high);
    // Landing takes the jetpack off.
    EXPECT_FALSE(unit.locomotion.jetpackEffectId.IsValid());
    // Destruction is deferred: the effect leaves the registry only when the queue is processed.
    simulator->GetEntitySimulator().ProcessDestroyQueue();
    EXPECT_EQ(GetWorld().registry.Find(jetpackId), nullptr);
}

TEST_F(LocomotionMotionTest, TheFeetLiftTheUnitExceptOnLaddersAndAtTheEndOfAClimb)
{
    // A negative lift moves the unit up, since y grows downwards. At rest on row 5 that means 354
    // instead of 360.
    footLift = -6.0f;
    Actor& unit = Walker();
    GraphNode& a = nodes.At(0, 5);
    unit.locomotion.node = &a;
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.GetPosition(), fpVector2(60.0f, 354.0f));

    Link* ladder = LooseNodes::Connect(a, nodes.At(0, 2), LinkType::Ladder);
    SetPath(unit, {ladder});
    locomotion->UpdateUnit(0.1f, unit);
    // Half a row is climbed in 0.1 s, and no lift is added on the ladder. The unit stood at 354
    // before, so it really moves 24, which is why the speed below subtracts the 6.
    EXPECT_NEAR(unit.GetPosition().y, 360.0f - 30.0f, 1e-3f);
    // Climbing up is a positive speed.
    EXPECT_NEAR(unit.movementSpeed, (30.0f - 6.0f) / 0.1f, 1e-2f);

    Actor& jumper = Walker();
    GraphNode& low = nodes.At(4, 5);
    jumper.locomotion.node = &low;
    Link* climb = LooseNodes::Connect(low, nodes.At(5, 3), LinkType::JumpUp);
    // The unit is put on the link by hand, with its duration, because the update that takes a
    // climb spends no time on it. This way t counts from the first update.
    jumper.locomotion.link = Graph::GetLinkHandle(*climb);
    const float d = LocomotionSimulator::JumpUpDuration(-2.0f);
    jumper.locomotion.linkDuration = d;
    SetPath(jumper, {climb});
    // A quarter of the way to the last row's time: three quarters of the lift.
    const float t = (d - std::sqrt(0.05f)) / 16.0f;
    locomotion->UpdateUnit(t, jumper);
    EXPECT_NEAR(jumper.GetPosition().y, locomotion->InterpolateLink(jumper, t, d).y - 6.0f * 0.75f, 1e-3f);
    // In the last row's time there is none.
    locomotion->UpdateUnit(d - t - 0.1f, jumper);
    EXPECT_NEAR(jumper.GetPosition().y, locomotion->InterpolateLink(jumper, d - 0.1f, d).y, 1e-3f);
}

TEST_F(LocomotionMotionTest, ClimbingALadderPlaysItsAnimationAndEffect)
{
    Actor& unit = Walker(4.0f, 5.0f);
    GraphNode& top = nodes.At(2, 2);
    GraphNode& foot = nodes.At(2, 7);
    GraphNode& beside = nodes.At(3, 7);
    Link* down = LooseNodes::Connect(top, foot, LinkType::Ladder);
    Link* off = LooseNodes::Connect(foot, beside, LinkType::Walk);
    auto made = std::make_unique<Ladder>();
    made->climbAnimation = "climb_rope";
    made->climbEffect = "rope_dust";
    Ladder& ladder = maps.Add(std::move(made));
    Stand(unit, top);
    unit.locomotion.nodeEntityId = ladder.id;
    SetPath(unit, {down, off});

    locomotion->UpdateUnit(0.1f, unit);
    EXPECT_EQ(TakeAnimations(unit), std::vector<std::string>{"climb_rope"});
    // Climbing down is a negative speed: half a row in 0.1 s.
    EXPECT_NEAR(unit.movementSpeed, -300.0f, 1e-2f);
    ASSERT_TRUE(unit.locomotion.ladderEffectId.IsValid());
    // Kept to show that the second update reuses the same effect instead of spawning another, and
    // to find it after the unit's id is cleared.
    const IDType<Entity> dust = unit.locomotion.ladderEffectId;
    locomotion->UpdateUnit(0.1f, unit);
    EXPECT_EQ(unit.locomotion.ladderEffectId, dust);

    // Off the ladder the effect goes.
    locomotion->UpdateUnit(1.0f, unit);
    // After 1.2 s the five rows took 1 s and the walk has used 0.2 of its 0.25 s, so the node is
    // still the foot while the unit is already on its way to the next one.
    EXPECT_EQ(unit.locomotion.node, &foot);
    EXPECT_FALSE(unit.locomotion.ladderEffectId.IsValid());
    simulator->GetEntitySimulator().ProcessDestroyQueue();
    EXPECT_EQ(GetWorld().registry.Find(dust), nullptr);

    // A plain ladder plays the plain climb.
    Actor& climber = Walker(4.0f, 5.0f);
    Stand(climber, top);
    // This climber has no nodeEntityId, so the rope ladder's animation and effect do not apply,
    // although it uses the very same link.
    SetPath(climber, {down});
    locomotion->UpdateUnit(0.1f, climber);
    EXPECT_EQ(TakeAnimations(climber), std::vector<std::string>{"ladder"});
    EXPECT_FALSE(climber.locomotion.ladderEffectId.IsValid());
}

TEST_F(LocomotionMotionTest, TurningRoundMidLinkKeepsThePosition)
{
    Actor& unit = Walker(4.0f);
    GraphNode& a = nodes.At(1, 1);
    GraphNode& b = nodes.At(2, 1);
    Link* forth = LooseNodes::Connect(a, b, LinkType::Walk);
    Link* back = LooseNodes::Connect(b, a, LinkType::Walk);
    unit.locomotion.node = &a;
    SetPath(unit, {forth});
    locomotion->UpdateUnit(0.1f, unit);
    const fpVector2 before = unit.GetPosition();
    EXPECT_NEAR(before.x, 180.0f + 48.0f, 1e-3f);

    SetPath(unit, {back});
    locomotion->UpdateUnit(0.0f, unit);
    EXPECT_EQ(unit.locomotion.node, &b);
    EXPECT_EQ(unit.locomotion.previousNode, &a);
    EXPECT_EQ(unit.locomotion.link, Graph::GetLinkHandle(*back));
    // 0.1 s of the 0.25 s were used going forth, so the way back starts with the other 0.15 s
    // already spent. That keeps the unit at the same spot and leaves 0.1 s to go.
    EXPECT_NEAR(unit.locomotion.linkTime, 0.15f, 1e-6f);
    EXPECT_NEAR(unit.GetPosition().x, before.x, 1e-3f);
    EXPECT_EQ(unit.direction.x, -1.0f);

    // The update is longer than the 0.1 s left. The unit stops exactly at the node instead of
    // overshooting.
    locomotion->UpdateUnit(0.15f, unit);
    EXPECT_EQ(unit.locomotion.node, &a);
    EXPECT_FALSE(unit.locomotion.HasPath());
    EXPECT_EQ(unit.GetPosition().x, 180.0f);
}

TEST_F(LocomotionMotionTest, ALinkThatWouldNeverEndIsNotTakenAndThePathIsCleared)
{
    struct Case
    {
        const char* name;
        float walkSpeed;
        float climbSpeed;
        LinkType type;
        int dx;
        int dy;
    };
    const Case cases[] = {
        {"walk speed 0", 0.0f, 5.0f, LinkType::Walk, 1, 0},
        {"negative walk speed", -4.0f, 5.0f, LinkType::Walk, 1, 0},
        {"walk speed 0 between stacked floors", 0.0f, 5.0f, LinkType::Walk, 0, -1},
        {"climb speed 0", 4.0f, 0.0f, LinkType::Ladder, 0, -3},
        {"negative climb speed", 4.0f, -1.0f, LinkType::Ladder, 0, 2},
    };
    // Each case gets its own unit and start node, so nothing carries over. A speed of 0 or less
    // gives no usable duration, and the unit must drop the path and rest at its node rather than
    // stay stuck on the link.
    for (const Case& c : cases) {
        Actor& unit = Walker(c.walkSpeed, c.climbSpeed);
        GraphNode& start = nodes.At(3, 4);
        unit.locomotion.node = &start;
        SetPath(unit, {LooseNodes::Connect(start, nodes.At(3 + c.dx, 4 + c.dy), c.type)});
        locomotion->UpdateUnit(kFrame, unit);
        EXPECT_FALSE(unit.locomotion.HasPath()) << c.name;
        EXPECT_TRUE(unit.locomotion.path.points.empty()) << c.name;
        EXPECT_FALSE(unit.locomotion.IsOnLink()) << c.name;
        EXPECT_EQ(unit.locomotion.node, &start) << c.name;
        EXPECT_EQ(unit.GetPosition(), LocomotionSimulator::GetRestingPoint(unit, start)) << c.name;
    }
}

TEST_F(LocomotionMotionTest, ALinkThatDoesNotStartAtTheNodeIsDropped)
{
    Actor& unit = Walker();
    GraphNode& a = nodes.At(0, 0);
    GraphNode& elsewhere = nodes.At(5, 0);
    Link* good = LooseNodes::Connect(a, nodes.At(1, 0), LinkType::Walk);
    Link* stray = LooseNodes::Connect(elsewhere, nodes.At(6, 0), LinkType::Walk);
    unit.locomotion.node = &a;
    // The stray link comes first in travel order. It must be removed together with its cost of 1,
    // and the good link is taken within the same update.
    SetPath(unit, {stray, good});
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.locomotion.path.links.size(), 1u);
    EXPECT_EQ(unit.locomotion.link, Graph::GetLinkHandle(*good));
    EXPECT_FLOAT_EQ(unit.locomotion.path.cost, 1.0f);
}

TEST_F(LocomotionMotionTest, TheAnimationLockHoldsTheUnitBack)
{
    Actor& unit = Walker();
    GraphNode& a = nodes.At(0, 0);
    unit.locomotion.node = &a;
    SetPath(unit, {LooseNodes::Connect(a, nodes.At(1, 0), LinkType::Walk)});
    for (const char* animation : {"Land_hard", "JumpOff", "Hit2"}) {
        currentAnimations[unit.id.value] = animation;
        locomotion->UpdateUnit(kFrame, unit);
        // While one of these animations runs the lock is set and the path waits untouched, without
        // being cleared.
        EXPECT_EQ(unit.locomotion.path.animationLock, 1) << animation;
        EXPECT_FALSE(unit.locomotion.IsOnLink()) << animation;
    }
    currentAnimations[unit.id.value] = "Walk";
    // The wait timer keeps the lock on even after the animation has ended. One frame leaves about
    // 0.033 s, and the three frames below are enough to run it out and take the link.
    unit.locomotion.waitTimer = 0.05f;
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.locomotion.path.animationLock, 1);
    EXPECT_NEAR(unit.locomotion.waitTimer, 0.05f - kFrame, 1e-6f);
    for (int frame = 0; frame < 3; ++frame)
        locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.locomotion.path.animationLock, 0);
    EXPECT_TRUE(unit.locomotion.IsOnLink());
}

TEST_F(LocomotionMotionTest, StandingAnimationsByMeleeAndAimState)
{
    Actor& unit = Walker();
    unit.locomotion.node = &nodes.At(0, 0);
    bool modifierPlays = false;
    // The simulator gets its hooks when it is constructed, so changed hooks need a new simulator.
    // The lambdas refer to locals of this test, so it must not be updated once the test body has
    // ended.
    LocomotionHooks hooks = locomotion->GetHooks();
    hooks.playModifierAnimation = [&](Actor&) { return modifierPlays; };
    int aimSplits = 0;
    hooks.splitAimAngle = [&](Actor&) { ++aimSplits; };
    bool stepUnfinished = false;
    hooks.sequenceStepUnfinished = [&] { return stepUnfinished; };
    locomotion = std::make_unique<LocomotionSimulator>(*simulator, GetWorld(), maps.Simulator(), *physics, hooks);

    auto played = [&] {
        TakeAnimations(unit);
        locomotion->UpdateUnit(kFrame, unit);
        return TakeAnimations(unit);
    };
    EXPECT_EQ(played(), std::vector<std::string>{"idle"});
    modifierPlays = true;
    // A playing modifier animation takes the place of idle, so nothing else is started.
    EXPECT_EQ(played(), std::vector<std::string>{});
    unit.aimFlag = true;
    modifierPlays = false;
    // The aim flag alone suppresses idle but plays nothing; the aim animation and the angle split
    // need charging as well.
    EXPECT_EQ(played(), std::vector<std::string>{});
    unit.charging = true;
    EXPECT_EQ(played(), std::vector<std::string>{"aim"});
    EXPECT_EQ(aimSplits, 1);
    // An AI unit with a melee order, unless a sequence step is still running.
    unit.aiTurnState = 2;
    unit.aiOrder.kind = AIOrderKind::Melee;
    EXPECT_EQ(played(), std::vector<std::string>{"melee"});
    stepUnfinished = true;
    EXPECT_EQ(played(), std::vector<std::string>{"aim"});
    // With a melee target present the melee animation plays even though the sequence step is
    // unfinished, which held back the order alone.
    unit.meleeTargets = {42};
    EXPECT_EQ(played(), std::vector<std::string>{"melee"});
}

TEST_F(LocomotionMotionTest, APathThatEndsInMidAirLandsOnTheFloorBelow)
{
    const std::vector<std::string> rows = {
        "....", //
        "....", //
        "....", //
        "####", //
    };
    maps.AddMap(rows);
    maps.Build();
    Actor& unit = AddUnit(1, 2, "royalists");
    GraphNode& floor = maps.NodeAt(1, 2);
    ASSERT_TRUE(floor.IsStandable());
    GraphNode& air = maps.NodeAt(1, 0);
    unit.locomotion.node = &air;
    unit.SetPosition({180.0f, 60.0f});
    // The unit is left on an air link with an empty path, which is the state after a path has run
    // out in mid-air. The node belongs to the map, so the floor two rows below can be found.
    unit.locomotion.link = Graph::GetLinkHandle(*LooseNodes::Connect(air, nodes.At(2, 0), LinkType::Air));
    ASSERT_TRUE(unit.IsOnAirborneStep());
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.locomotion.node, &floor);
    EXPECT_FALSE(unit.locomotion.IsOnLink());
    EXPECT_EQ(TakeAnimations(unit), (std::vector<std::string>{"land", "done"}));
    // The unit has ended on another node than the one it was on, so the range must be marked for
    // recomputing.
    EXPECT_TRUE(locomotion->IsRangeDirty());
}

} // namespace locomotion_motion_test
} // namespace qrn::test
