/*
 * Exercises units walking through a door, the skip input that runs paths to their end at once, and
 * single steps in a direction. The fixture builds a small corridor map, places one door at (3, 1)
 * and refreshes its links before each test. A test then gives a unit a path, advances it with
 * UpdateUnit and checks the door, the path and the recorded inputs and sounds. Two door results
 * are kept apart: interaction.Active turning true for good, or Active staying false while the door
 * at most receives activate and deactivate inputs. Paths keep the next link at the back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Navigation/LinkKind.h"
#include "tests/Game/Battle/LocomotionTestSupport.h"

namespace qrn::test {
namespace locomotion_doors_test {

constexpr float kFrame = 1.0f / 60.0f;

// A corridor along row 1 with a door in column 3.
const std::vector<std::string> kCorridorRows = {
    "......", //
    "......", //
    "######", //
};

class LocomotionDoorsTest : public LocomotionTest
{
protected:
    LocomotionDoorsTest() : map(maps.AddMap(kCorridorRows))
    {
        maps.Build();
        door = &AddDoor(3, 1);
        // The door is added after the graph was built, so its links are updated here. The first
        // test depends on this when it expects DoorClosed among the blocking bits of (3, 1).
        maps.Simulator().UpdateObjectLinks(*door);
    }

    // A unit at (1, 1) bound for (5, 1) through the door.
    Actor& Walker(const char* faction)
    {
        Actor& unit = AddUnit(1, 1, faction);
        SetPath(unit, WalkLinks(1, 1, 5));
        return unit;
    }

    // The inputs given to the door so far.
    std::vector<std::string> DoorInputs() const
    {
        std::vector<std::string> found;
        // Recorded inputs look like "7 activate". The space belongs to the prefix, so that door 7
        // does not also collect the inputs of entity 71.
        const std::string prefix = std::to_string(door->id.value) + " ";
        for (const std::string& input : inputs) {
            if (input.starts_with(prefix))
                found.push_back(input.substr(prefix.size()));
        }
        return found;
    }

    // Replaces all bits of the action. Pressed with Down is a fresh press, Down alone is a button
    // still held from before, and 0 is a released one.
    static UserInput SkipInput(std::uint32_t bits)
    {
        UserInput input;
        input.GetAction("skip").bits = bits;
        return input;
    }

    TileMap& map;
    Door* door = nullptr;
};

TEST_F(LocomotionDoorsTest, ThePlayersUnitOpensTheDoorForGoodAndWaitsASecond)
{
    // Checked before the walk, because the later check that the bit is gone proves an opening only
    // if the bit was set at first.
    ASSERT_NE(maps.NodeAt(3, 1).blockingBits & KindBits(LinkKind::DoorClosed), 0u);
    Actor& unit = Walker("cowbots");
    locomotion->UpdateUnit(0.3f, unit);
    EXPECT_TRUE(door->interaction.Active);
    EXPECT_EQ(maps.NodeAt(3, 1).blockingBits & KindBits(LinkKind::DoorClosed), 0u);
    EXPECT_NEAR(unit.locomotion.waitTimer, 1.0f, 1e-6f);
    // Kind 1 on a point marks where a door is to be closed again. This door stays open, so no
    // point may carry it.
    for (const PathPoint& point : unit.locomotion.path.points)
        EXPECT_EQ(point.kind, 0);
    // The wait holds the unit where it is.
    const fpVector2 held = unit.GetPosition();
    locomotion->UpdateUnit(0.5f, unit);
    EXPECT_EQ(unit.GetPosition(), held);
    EXPECT_LE(RunUntilStill(unit, 0.1f, 40), 40);
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(5, 1));
    EXPECT_TRUE(DoorInputs().empty());
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(LocomotionDoorsTest, AnEnemyInTheDarkPassesTheDoorUnseenAndClosesItBehindIt)
{
    Actor& unit = Walker("royalists");
    locomotion->UpdateUnit(0.3f, unit);
    EXPECT_FALSE(door->interaction.Active);
    EXPECT_NEAR(unit.locomotion.waitTimer, 1.0f, 1e-6f);
    // The door closes again once the unit reaches the point after the door.
    const std::vector<PathPoint>& points = unit.locomotion.path.points;
    // The path had four links and the one into (2, 1) is done, which leaves points for (3, 1), (4,
    // 1) and (5, 1). Index 1 is the middle one, just past the door, and its value holds the door's
    // id so that the right door is closed there.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].node, &maps.NodeAt(4, 1));
    EXPECT_EQ(points[1].kind, 1);
    EXPECT_EQ(points[1].value, static_cast<std::int32_t>(door->id.value));
    EXPECT_EQ(points[0].kind, 0);
    EXPECT_EQ(points[2].kind, 0);

    bool closedAtPoint = false;
    for (int frame = 0; frame < 40 && unit.locomotion.HasPath(); ++frame) {
        locomotion->UpdateUnit(0.1f, unit);
        // Looks only at the first frame with a door input. The previous node is (3, 1) at that
        // moment, so the unit has just left the door's node and reached (4, 1); a later frame
        // would already have moved on.
        if (!DoorInputs().empty() && !closedAtPoint) {
            closedAtPoint = true;
            EXPECT_EQ(unit.locomotion.previousNode, &maps.NodeAt(3, 1));
        }
    }
    EXPECT_TRUE(closedAtPoint);
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(5, 1));
    EXPECT_EQ(DoorInputs(), std::vector<std::string>{"deactivate"});
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(LocomotionDoorsTest, AnEnemyWalkingIntoViewLetsThePlayerSeeTheDoorOpenAndClose)
{
    // The unit starts on hidden nodes and the door lies on a revealed one. The door therefore gets
    // an activate input and a sound for the player to notice, yet Active stays false and the close
    // marker is still set at (4, 1).
    Reveal(map, {{3, 1}, {4, 1}, {5, 1}});
    Actor& unit = Walker("royalists");
    locomotion->UpdateUnit(0.3f, unit);
    EXPECT_FALSE(door->interaction.Active);
    EXPECT_EQ(DoorInputs(), std::vector<std::string>{"activate"});
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"door_open"});
    EXPECT_EQ(unit.locomotion.path.points[1].kind, 1);
    EXPECT_LE(RunUntilStill(unit, 0.1f, 40), 40);
    EXPECT_EQ(DoorInputs(), (std::vector<std::string>{"activate", "deactivate"}));
}

TEST_F(LocomotionDoorsTest, AnEnemyInPlainViewOpensTheDoorForGood)
{
    // With the unit's own nodes revealed as well, the door is opened through Active, as for a
    // player's unit: no inputs are sent and no close marker is left.
    Reveal(map, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    Actor& unit = Walker("royalists");
    locomotion->UpdateUnit(0.3f, unit);
    EXPECT_TRUE(door->interaction.Active);
    EXPECT_TRUE(DoorInputs().empty());
    EXPECT_EQ(unit.locomotion.path.points[1].kind, 0);
}

TEST_F(LocomotionDoorsTest, ALockedOrOpenDoorIsLeftAlone)
{
    // The first turn has a disabled, closed door and the second an enabled one that is already
    // open. Neither may change, and the path must get no close marker.
    for (const bool locked : {true, false}) {
        door->interaction.Enabled = !locked;
        door->interaction.Active = !locked;
        Actor& unit = AddUnit(2, 1, "royalists");
        SetPath(unit, WalkLinks(1, 2, 4));
        // Tiles are 120 by 60, so this rectangle, from x 370 to 470 and y 70 to 110, lies wholly
        // inside the door's tile. The false result thus comes from the door's state and not from a
        // miss.
        EXPECT_FALSE(locomotion->OpenDoorsOnTheWay(unit, fpRect(370.0f, 70.0f, 100.0f, 40.0f))) << locked;
        EXPECT_EQ(door->interaction.Active, !locked) << locked;
        for (const PathPoint& point : unit.locomotion.path.points)
            EXPECT_EQ(point.kind, 0) << locked;
    }
}

TEST_F(LocomotionDoorsTest, TheDoorSidesAreLeftAndRight)
{
    EXPECT_EQ(locomotion->GetDoorSideNodes(*door), (std::vector<GraphNode*>{&maps.NodeAt(2, 1), &maps.NodeAt(4, 1)}));
}

TEST_F(LocomotionDoorsTest, SkippingWalksTheWholePathInOneFrame)
{
    // Opened beforehand so that the door cannot end the skip; all four links must then be finished
    // in a single frame.
    door->interaction.Active = true;
    maps.Simulator().UpdateObjectLinks(*door);
    Actor& unit = Walker("royalists");
    UserInput input = SkipInput(ActionState::Pressed | ActionState::Down);
    EXPECT_TRUE(locomotion->HandleSkipInput(input));
    EXPECT_TRUE(locomotion->IsSkipping());
    EXPECT_FALSE(input.IsPressed("skip")); // consumed
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"menu_ok"});
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(5, 1));
    EXPECT_FALSE(unit.locomotion.HasPath());
    EXPECT_TRUE(unit.locomotion.arrived);
    EXPECT_EQ(unit.GetPosition(), LocomotionSimulator::GetRestingPoint(unit, maps.NodeAt(5, 1)));

    // Held down it goes on; let go it stops.
    SetPath(unit, WalkLinks(1, 5, 2));
    UserInput held = SkipInput(ActionState::Down);
    EXPECT_TRUE(locomotion->HandleSkipInput(held));
    UserInput released = SkipInput(0);
    EXPECT_FALSE(locomotion->HandleSkipInput(released));
    EXPECT_FALSE(locomotion->IsSkipping());
    // Skipping starts only with a press. After the release a button that is merely down does not
    // bring it back.
    EXPECT_FALSE(locomotion->HandleSkipInput(held));
}

TEST_F(LocomotionDoorsTest, APressNotedEarlierKeepsSkippingWhileTheButtonIsDown)
{
    Walker("royalists");
    UserInput held = SkipInput(ActionState::Down);
    EXPECT_FALSE(locomotion->HandleSkipInput(held));
    UserInput pressed = SkipInput(ActionState::Pressed | ActionState::Down);
    // Notes the press without consuming it or starting to skip. The next HandleSkipInput that sees
    // the button down then starts skipping, although the same held input was refused before.
    locomotion->NoteSkipPress(pressed);
    EXPECT_TRUE(pressed.IsPressed("skip")); // only noted
    EXPECT_TRUE(locomotion->HandleSkipInput(held));
    EXPECT_TRUE(TakeSounds().empty()); // no press to consume
}

TEST_F(LocomotionDoorsTest, SkippingStopsAtADoorWhereTheUnitPassesIntoView)
{
    Reveal(map, {{3, 1}, {4, 1}, {5, 1}});
    Actor& unit = Walker("royalists");
    UserInput input = SkipInput(ActionState::Pressed | ActionState::Down);
    ASSERT_TRUE(locomotion->HandleSkipInput(input));
    locomotion->UpdateUnit(kFrame, unit);
    // The skip ends at (2, 1), in front of the door, with the rest of the path kept, so the player
    // can watch the unit come through at normal speed.
    EXPECT_FALSE(locomotion->IsSkipping());
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(2, 1));
    EXPECT_TRUE(unit.locomotion.HasPath());
    EXPECT_EQ(DoorInputs(), std::vector<std::string>{"activate"});
    // The skipped frame leaves no wait behind.
    EXPECT_EQ(unit.locomotion.waitTimer, 0.0f);
    // With the door marker this close ahead nobody skips.
    EXPECT_FALSE(locomotion->CanSkipMovement());
    UserInput again = SkipInput(ActionState::Pressed | ActionState::Down);
    // A refused press is not consumed, so it is still there for other readers of the input.
    EXPECT_FALSE(locomotion->HandleSkipInput(again));
    EXPECT_TRUE(again.IsPressed("skip"));
}

TEST_F(LocomotionDoorsTest, SkippingInTheDarkPassesTheDoorInTheSameFrame)
{
    Actor& unit = Walker("royalists");
    UserInput input = SkipInput(ActionState::Pressed | ActionState::Down);
    ASSERT_TRUE(locomotion->HandleSkipInput(input));
    locomotion->UpdateUnit(kFrame, unit);
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(5, 1));
    EXPECT_FALSE(door->interaction.Active);
    // Only the closing input appears. Nobody sees the unit, so the skip runs on past the door, and
    // the marker at (4, 1) still takes effect within the same frame.
    EXPECT_EQ(DoorInputs(), std::vector<std::string>{"deactivate"});
}

TEST_F(LocomotionDoorsTest, SkippingNeedsTheSettingTacticsAndNoInputFreeze)
{
    Actor& unit = Walker("royalists");
    struct Case
    {
        const char* name;
        bool setting;
        std::int32_t mode;
        std::int32_t freeze;
        bool skips;
    };
    const Case cases[] = {
        {"allowed", true, 0, 0, true},
        {"setting off", false, 0, 0, false},
        {"roaming", true, 1, 0, false},
        {"input frozen", true, 0, 1, false},
    };
    // The cases share one simulator. The first leaves skipping on, so the second also shows that
    // HandleSkipInput ends a running skip once a condition fails. UpdateUnit is not called, so the
    // unit keeps its path throughout.
    for (const Case& c : cases) {
        skipSetting = c.setting;
        sessionMode = c.mode;
        GetWorld().inputFreeze = c.freeze;
        UserInput input = SkipInput(ActionState::Pressed | ActionState::Down);
        EXPECT_EQ(locomotion->HandleSkipInput(input), c.skips) << c.name;
        EXPECT_EQ(locomotion->IsSkipping(), c.skips) << c.name;
    }
    // Without any path there is nothing to skip.
    skipSetting = true;
    sessionMode = 0;
    GetWorld().inputFreeze = 0;
    unit.locomotion.path.Clear();
    EXPECT_FALSE(locomotion->CanSkipMovement());
}

TEST_F(LocomotionDoorsTest, StepsFollowTheDirectionAndTheBlockedMask)
{
    // A closed door stops a walker that may not pass one: only the step before it is taken.
    Actor& unit =
        AddUnit(1, 1, "royalists", [](ActorDefinition& d) { d.PathBlock = PathBlock::DoorClosed | PathBlock::Air; });
    locomotion->StepInDirection(unit, 1, 0);
    // A step normally lays two links. The second one here would enter the closed door at (3, 1),
    // so only the link to (2, 1) remains.
    ASSERT_EQ(unit.locomotion.path.links.size(), 1u);
    EXPECT_EQ(unit.locomotion.path.links.back(), Graph::GetLinkHandle(*LinkBetween({1, 1}, {2, 1})));
    unit.locomotion.path.Clear();
    locomotion->StepInDirection(unit, -1, 0);
    // The single link is due to the map's edge this time: column 0 has no neighbour on its left.
    ASSERT_EQ(unit.locomotion.path.links.size(), 1u);
    EXPECT_EQ(unit.locomotion.path.links.back(), Graph::GetLinkHandle(*LinkBetween({1, 1}, {0, 1})));

    // Roaming only locked doors and the air block steps: the step and the next one, the first taken first.
    sessionMode = 1;
    // The definition blocks closed doors, yet in roaming mode the closed but unlocked door does
    // not shorten the step.
    Actor& roamer = AddUnit(2, 1, "cowbots", [](ActorDefinition& d) { d.PathBlock = PathBlock::DoorClosed; });
    locomotion->StepInDirection(roamer, 1, 0);
    ASSERT_EQ(roamer.locomotion.path.links.size(), 2u);
    EXPECT_EQ(roamer.locomotion.path.links.back(), Graph::GetLinkHandle(*LinkBetween({2, 1}, {3, 1})));
    EXPECT_EQ(roamer.locomotion.path.links.front(), Graph::GetLinkHandle(*LinkBetween({3, 1}, {4, 1})));
    EXPECT_EQ(roamer.locomotion.path.points.front().node, &maps.NodeAt(4, 1));
}

TEST_F(LocomotionDoorsTest, AStepBackOnALinkTurnsTheUnitRound)
{
    door->interaction.Active = true;
    maps.Simulator().UpdateObjectLinks(*door);
    Actor& unit = AddUnit(2, 1, "royalists");
    // The path ends at (3, 1), so both the turn and the extra step beyond (2, 1) must come from
    // StepInDirection.
    SetPath(unit, {LinkBetween({2, 1}, {3, 1})});
    locomotion->UpdateUnit(0.1f, unit);
    ASSERT_TRUE(unit.locomotion.IsOnLink());
    const fpVector2 before = unit.GetPosition();

    locomotion->StepInDirection(unit, -1, 0);
    EXPECT_EQ(unit.locomotion.path.links.back(), Graph::GetLinkHandle(*LinkBetween({3, 1}, {2, 1})));
    // A zero-length update makes the switch to the opposite link visible by itself. The node
    // becomes (3, 1), the start of that link, while the position must not jump.
    locomotion->UpdateUnit(0.0f, unit);
    EXPECT_EQ(unit.GetPosition(), before);
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(3, 1));
    EXPECT_EQ(unit.direction.x, -1.0f);
    // Back over its start and one more step the same way.
    EXPECT_LE(RunUntilStill(unit, 0.1f, 20), 20);
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(1, 1));

    // Asking for the link's own direction keeps it.
    SetPath(unit, {LinkBetween({1, 1}, {2, 1})});
    locomotion->UpdateUnit(0.1f, unit);
    locomotion->StepInDirection(unit, 1, 0);
    EXPECT_EQ(unit.locomotion.path.links.back(), Graph::GetLinkHandle(*LinkBetween({1, 1}, {2, 1})));
}

} // namespace locomotion_doors_test
} // namespace qrn::test
