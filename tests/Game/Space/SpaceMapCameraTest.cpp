// The map's camera and keys: following the ship, the closing keys, zoom, the camera tour and its
// skip, opening the map, and the map's debug commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Space/SpaceSimulatorFixture.h"

namespace qrn {
namespace space_map_camera_test {

using test::SpaceEdge;
using test::SpaceGraphFile;
using test::SpaceNode;

// One frame at 60 per second. The expected values below are worked out from this same step, so
// changing it moves every eased position and zoom in step with the simulator.
constexpr float kStep = 1.0f / 60.0f;

// Sets both the Pressed and the Down bit, as on the frame a key goes down. Each press in the tests
// gets its own UserInput, so nothing one handler did to the input can leak into the next call.
UserInput Pressed(const char* action)
{
    UserInput input;
    input.GetAction(action).bits = ActionState::Pressed | ActionState::Down;
    return input;
}

// Starts each test from a settled state: six nodes loaded, the ship on "hub" at the origin, the
// map open and one step already run. Tests can then write to the world directly and compare after
// a known number of steps. The services are passed through so that a derived fixture can hand in
// its debug keys before that first step.
class SpaceMapCameraTest : public test::SpaceSimulatorFixture
{
protected:
    explicit SpaceMapCameraTest(SpaceSimulatorServices services = {}) : SpaceSimulatorFixture(services)
    {
        // The definition table outlives a single test, so it is emptied before the one entry goes
        // in and emptied again in the destructor. Otherwise definitions from one test would be
        // seen by the next.
        test::ClearTable<MenuDefinition>();
        test::Define<MenuDefinition>("default").EnableZoom = true;
        // hub - east - far, hub - bar, hub - job (an unfinished main mission) - past.
        LoadGraph(
            {SpaceGraphFile(SpaceNode(1, "hub", 0, 0) + SpaceNode(2, "east", 600, 0) + SpaceNode(3, "far", 3000, 0) +
                                SpaceNode(4, "bar", -300, 0, "side_bar") +
                                SpaceNode(5, "job", 0, -300, "main_mission") + SpaceNode(6, "past", 0, -600),
                            SpaceEdge(1, 2) + SpaceEdge(2, 3) + SpaceEdge(1, 4) + SpaceEdge(1, 5) + SpaceEdge(5, 6))});
        // Needs the graph loaded above, since the bounds are taken from its nodes.
        simulator.GetController().UpdateMapBounds();
        world.viewport = fpRect(0.0f, 0.0f, 1280.0f, 720.0f);
        session.mapOpen = true;
        PlaceShipAt("hub");
        // This step runs inside the constructor, so whatever the services point to must already
        // exist by then.
        simulator.Update(kStep);
    }
    ~SpaceMapCameraTest() override { test::ClearTable<MenuDefinition>(); }

    void Run(float seconds)
    {
        // Rounds to the nearest whole step instead of truncating: 2.0 s divided by a float
        // sixtieth may land just under 120, and a plain cast would then lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i)
            simulator.Update(kStep);
    }

    float CameraToShip() const { return (world.camera.position - world.playerShip->position).Length(); }
};

TEST_F(SpaceMapCameraTest, TheCameraFollowsTheShipByAboutATenthPerStep)
{
    world.camera.position = fpVector2(500.0f, 0.0f);
    simulator.Update(kStep);
    // The ship is at the origin, so what is left of the distance is 500 * 0.002^(1/60), about
    // 450.8: the camera covers roughly 49 units in this step. Written as a power of the step, the
    // easing gives the same path at other frame rates.
    EXPECT_NEAR(world.camera.position.x, 500.0f * std::pow(0.002f, kStep), 0.01f);
    const float followed = world.camera.position.x;
    world.cameraDetached = true;
    simulator.Update(kStep);
    EXPECT_FLOAT_EQ(world.camera.position.x, followed) << "a detached camera stays";
}

TEST_F(SpaceMapCameraTest, EscapeAfterPanningReturnsTheCameraFirstAndASecondPressCloses)
{
    int closed = 0;
    EventConnection heard = session.mapClosed.Connect([&] { ++closed; });
    world.cameraDetached = true;
    world.camera.position = fpVector2(1500.0f, 0.0f);
    // The detached camera stays 1500 units off during this step, so the key below meets a camera
    // that is far from the ship.
    simulator.Update(kStep);
    UserInput first = Pressed("menu_cancel");
    simulator.HandleMapInput(first);
    EXPECT_TRUE(session.mapOpen);
    EXPECT_FALSE(world.cameraDetached);
    // Two seconds leave 0.002^2 of the distance, 1500 * 0.000004 or about 0.006 units, well inside
    // the limit of 1.
    Run(2.0f);
    EXPECT_LT(CameraToShip(), 1.0f);
    UserInput second = Pressed("menu_cancel");
    EXPECT_TRUE(simulator.HandleMapInput(second));
    EXPECT_FALSE(session.mapOpen);
    // Counted over both presses, so a first press that had raised the event while leaving the map
    // open would show here.
    EXPECT_EQ(closed, 1);
}

// With an overlay whose briefing answers the back key, the press reaches the map once, through the
// briefing's cancel, and keeps the same rule: the camera first, then the map.
TEST_F(SpaceMapCameraTest, TheBriefingsCancelReturnsAPannedCameraFirstAndTheKeyIsAnsweredOnce)
{
    // Differs from the recording overlay only in claiming the cancel key, which is what makes the
    // controller leave "menu_cancel" alone.
    class AnsweringStatus : public test::RecordingSpaceStatus
    {
    public:
        bool AnswersCancel() const override { return true; }
    };
    // Declared before the simulator that holds its address, so it is destroyed after it.
    AnsweringStatus overlay;
    // A second simulator over the fixture's world. Both act on the same camera, ship and session,
    // which is why Run, stepping the fixture's own one, can bring the camera back for this one.
    SpaceSimulator answered(world, &overlay, {});
    int closed = 0;
    EventConnection heard = session.mapClosed.Connect([&] { ++closed; });
    world.cameraDetached = true;
    world.camera.position = fpVector2(1500.0f, 0.0f);
    simulator.Update(kStep);
    // The key itself is the overlay's: the controller leaves it alone.
    UserInput key = Pressed("menu_cancel");
    answered.HandleMapInput(key);
    EXPECT_TRUE(session.mapOpen);
    EXPECT_TRUE(world.cameraDetached);
    // The callback is the overlay's way back into the map. It must be set by now, because calling
    // an empty one would throw.
    ASSERT_TRUE(overlay.closeRequested);
    // Called by hand in place of the briefing's own cancel. It follows the rule of the key: with
    // the camera 1500 units away it only attaches the camera again.
    overlay.closeRequested();
    EXPECT_TRUE(session.mapOpen);
    EXPECT_FALSE(world.cameraDetached);
    Run(2.0f);
    // The camera is back within a fraction of a unit, so the same request now closes the map.
    overlay.closeRequested();
    EXPECT_FALSE(session.mapOpen);
    EXPECT_EQ(closed, 1);
    // "menu_pause" still closes through the controller's own keys.
    session.mapOpen = true;
    UserInput pause = Pressed("menu_pause");
    EXPECT_TRUE(answered.HandleMapInput(pause));
    EXPECT_FALSE(session.mapOpen);
}

TEST_F(SpaceMapCameraTest, ADetachedCameraNearTheShipClosesAtOnce)
{
    world.cameraDetached = true;
    // 60 units off counts as being at the ship, although the camera is detached, so the first
    // press closes. At 1500 units, as in the tests above, the first press only returns the camera.
    world.camera.position = world.playerShip->position + fpVector2(60.0f, 0.0f);
    // The position was written directly and no step runs before the key, so the transform has to
    // be brought up to date here.
    world.camera.UpdateTransform();
    UserInput pause = Pressed("menu_pause");
    simulator.HandleMapInput(pause);
    EXPECT_FALSE(session.mapOpen);
}

TEST_F(SpaceMapCameraTest, PauseWhileTravellingNeitherClosesNorStops)
{
    ASSERT_TRUE(simulator.GetNavigator().TravelTo(&Node("far")));
    simulator.Update(kStep);
    // Taken after a step, once the trip is under way. An equal count after the key shows that the
    // route was neither cut short nor dropped.
    const std::size_t legs = world.playerShip->path.size();
    ASSERT_GT(legs, 0u);
    UserInput pause = Pressed("menu_pause");
    simulator.HandleMapInput(pause);
    EXPECT_TRUE(session.mapOpen);
    EXPECT_TRUE(world.playerShip->moving);
    EXPECT_EQ(world.playerShip->path.size(), legs);
}

TEST_F(SpaceMapCameraTest, ZoomResetGoesToTheMinimumAndFromThereToOne)
{
    ASSERT_FLOAT_EQ(simulator.GetMinZoom(), 0.8f);
    struct Case
    {
        float target;
        float after;
    };
    // From the minimum the reset goes to 1, from other zooms to the minimum. As 1.0 itself leads
    // to 0.8, repeated presses swap between the two.
    for (const Case& c : {Case{0.8f, 1.0f}, Case{2.0f, 0.8f}, Case{1.0f, 0.8f}}) {
        SCOPED_TRACE(c.target);
        world.targetZoom = c.target;
        UserInput reset = Pressed("camera_zoom_reset");
        EXPECT_TRUE(simulator.HandleInput(reset));
        EXPECT_FLOAT_EQ(world.targetZoom, c.after);
    }
}

TEST_F(SpaceMapCameraTest, TheWheelZoomsInProportionToTheZoomWithinTheLimitsAndTheZoomEasesThere)
{
    struct Case
    {
        float target;
        float wheel;
        float after;
    };
    // One notch adds 0.1 at zoom 1 and 0.3375 at zoom 2.25, so the step is 10 and then 15 percent
    // of the zoom. The last two cases would overshoot and stop at the limits, 3.0 and 0.8.
    for (const Case& c :
         {Case{1.0f, 1.0f, 1.1f}, Case{2.25f, 1.0f, 2.5875f}, Case{2.9f, 2.0f, 3.0f}, Case{0.85f, -1.0f, 0.8f}}) {
        SCOPED_TRACE(c.target);
        world.targetZoom = c.target;
        UserInput input;
        input.wheel = c.wheel;
        simulator.HandleInput(input);
        EXPECT_NEAR(world.targetZoom, c.after, 1e-5f);
    }
    // Input only moves the target; the drawn zoom follows in Update. The gap here is 1, and a step
    // covers 1 - 0.0001^(1/60) of it, about 0.142, giving a zoom near 1.142.
    world.targetZoom = 2.0f;
    world.camera.zoom = 1.0f;
    simulator.Update(kStep);
    EXPECT_NEAR(world.camera.zoom, 1.0f + (1.0f - std::pow(0.0001f, kStep)), 1e-4f);
    EXPECT_NEAR(world.camera.scale, world.camera.zoom, 1e-6f) << "the view draws at the eased zoom";

    // Set by hand, with no tour behind it: the flag alone is enough for the input to be refused
    // and the target left as it was.
    world.cameraMove.active = true;
    world.targetZoom = 1.0f;
    UserInput wheel;
    wheel.wheel = 1.0f;
    EXPECT_FALSE(simulator.HandleInput(wheel)) << "no camera input during a camera move";
    EXPECT_FLOAT_EQ(world.targetZoom, 1.0f);
}

TEST_F(SpaceMapCameraTest, ATourShowsTheNewestPlaceFirstAndReturnsToTheShipLast)
{
    const fpVector2 ship = world.playerShip->position;
    // The list is worked through from its back: "east" is shown first, then "far", and the ship's
    // own position, stored first, brings the camera home.
    world.tourPoints = {ship, Node("far").position, Node("east").position};
    world.holdInteraction = true;
    simulator.GetNavigator().tourTimer = 0.0f;
    std::vector<fpVector2> targets;
    // Counted to hold the tour to a least length: 60 * (3 + 3.6) is 396 steps, less a margin of
    // 10. A tour that skipped its holds or jumped between places would finish below that.
    int steps = 0;
    // The limit of 1200 steps, 20 seconds, turns a tour that never ends into a failure instead of
    // a hang. The check for empty targets keeps the loop going until the first move has begun.
    while (steps < 60 * 20 && (targets.empty() || world.cameraMove.active || world.holdInteraction)) {
        simulator.Update(kStep);
        // A move stays active for many steps, so a target is noted only when it differs from the
        // last one noted.
        if (world.cameraMove.active && (targets.empty() || !(targets.back() == world.cameraMove.targetPoint)))
            targets.push_back(world.cameraMove.targetPoint);
        ++steps;
    }
    EXPECT_EQ(targets, (std::vector<fpVector2>{Node("east").position, Node("far").position, ship}));
    EXPECT_TRUE(world.tourPoints.empty());
    EXPECT_FALSE(world.holdInteraction) << "interaction resumes after the tour";
    EXPECT_LT(CameraToShip(), 1.0f);
    // Each place holds 0.75 s, the flights run at 1500 units per second.
    EXPECT_GT(steps, static_cast<int>(60 * (0.75f * 4 + 5400.0f / 1500.0f)) - 10);
}

TEST_F(SpaceMapCameraTest, TheClosingKeysCannotEndATourButSkipItsMoveAndThenItsHold)
{
    world.tourPoints = {world.playerShip->position, Node("far").position};
    simulator.GetNavigator().tourTimer = 1.0f;
    simulator.Update(kStep);
    simulator.Update(kStep);
    // A reference, so later reads see the live move, while duration and elapsed below are copies
    // from before the key.
    SpaceGameState& move = world.cameraMove;
    ASSERT_TRUE(move.active);
    const float duration = move.duration;
    const float elapsed = move.elapsed;
    // "far" is 3000 units away, about 2 s at 1500 units per second. The move must be long enough
    // that shortening it makes a clear difference.
    ASSERT_GT(duration, 1.0f);
    UserInput cancel = Pressed("menu_cancel");
    EXPECT_TRUE(simulator.HandleMapInput(cancel));
    EXPECT_TRUE(session.mapOpen);
    // Both values shrink by the same factor, so the finished share of the flight is unchanged and
    // the camera speeds up without a jump. A flight of 2 s with 0.1 s gone becomes 0.4 s with 0.02
    // s gone.
    EXPECT_FLOAT_EQ(move.duration, duration / 5.0f);
    EXPECT_FLOAT_EQ(move.elapsed, elapsed / 5.0f);
    // Long enough to arrive and short enough to stay within the hold of 0.75 s, as the two asserts
    // confirm. The next key must fall in that hold.
    Run(move.duration + 0.1f);
    ASSERT_GE(move.elapsed, move.duration);
    ASSERT_LT(move.holdTime, 0.75f);
    UserInput skip = Pressed("skip");
    EXPECT_TRUE(simulator.HandleMapInput(skip));
    // The hold is skipped by filling its time up to the full 0.75 s, not by ending the move here.
    EXPECT_FLOAT_EQ(move.holdTime, 0.75f);
    UserInput none;
    // Without a key the skip claims nothing, even with a tour still set up.
    EXPECT_FALSE(simulator.GetNavigator().HandleTourSkip(none));
}

TEST_F(SpaceMapCameraTest, OpeningTheMapPutsTheShipOnItsNodeAndDropsLeftovers)
{
    // One step leaves the ship barely out of "hub". Opening the map nevertheless puts it on
    // "east", the node it was bound for, and not back where it set out.
    ASSERT_TRUE(simulator.GetNavigator().TravelTo(&Node("east")));
    simulator.Update(kStep);
    world.tourPoints = {fpVector2()};
    world.cameraMove.active = true;
    world.cameraDetached = true;
    // A request left over from before is dropped when the map opens. Entering a territory or
    // loading the map's section keeps it, as the tests of SpaceMapGame show.
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    session.mapOpened.Raise();
    EXPECT_TRUE(world.tourPoints.empty());
    EXPECT_FALSE(world.cameraMove.active);
    EXPECT_FALSE(world.cameraDetached);
    EXPECT_EQ(session.pendingEncounter, nullptr);
    EXPECT_EQ(world.playerShip->position, Node("east").position);
    EXPECT_EQ(world.playerShip->legStart, &Node("east"));
    EXPECT_TRUE(world.playerShip->path.empty());
    EXPECT_FALSE(world.playerShip->moving);
    EXPECT_EQ(world.camera.position, Node("east").position);
    EXPECT_FALSE(world.holdInteraction);

    // Only the campaign's node changes; the event alone moves the ship. At a bar the interaction
    // stays held after opening and is released within the second that follows.
    session.persistent->CurrentNode = Node("bar").id;
    session.mapOpened.Raise();
    EXPECT_TRUE(world.holdInteraction) << "a bar waits for the tour logic";
    Run(1.0f);
    EXPECT_FALSE(world.holdInteraction);
}

// The registry is built before the fixture, whose constructor already steps the simulator.
struct SpaceMapDebugKeys
{
    // Held in a base of its own because bases are built in the order they are listed. As a plain
    // member of the test class it would not exist yet when its address goes to the fixture, and it
    // would be destroyed before the simulator.
    DebugKeyRegistry keys;
};

class SpaceMapDebugTest : private SpaceMapDebugKeys, public SpaceMapCameraTest
{
protected:
    // The commands are declared after the fixture's first step, so that step runs with a registry
    // that is still empty.
    SpaceMapDebugTest() : SpaceMapCameraTest({nullptr, &keys}) { SpaceSimulator::RegisterDebugCommands(keys); }

    using SpaceMapDebugKeys::keys;
};

TEST_F(SpaceMapDebugTest, WinNodeCompletesTheShipsMissionAndCountsItsReputation)
{
    PlaceShipAt("job");
    EXPECT_FALSE(Node("past").reachable) << "an unfinished main mission is a dead end";
    EncounterProgress& record = session.persistent->Encounters["main_mission"];
    // Of 3 points 1 is already earned, so winning adds the missing 2: the campaign's total goes
    // from 5 to 7, not to 8, while the record and the territory both end at 3.
    record.ReputationAvailable = 3;
    record.ReputationEarned = 1;
    session.persistent->Summary.ReputationEarned = 5;
    ASSERT_TRUE(keys.Trigger("space/mapWinNode"));
    // The results are read after a step, which is also where blocking and reachability are worked
    // out again from the completed record.
    simulator.Update(kStep);
    EXPECT_TRUE(record.Completed);
    EXPECT_EQ(record.ReputationEarned, 3);
    EXPECT_EQ(session.persistent->Summary.ReputationEarned, 7);
    EXPECT_EQ(session.territoryReputation, 3);
    EXPECT_FALSE(Node("job").blocking);
    EXPECT_TRUE(Node("past").reachable);
}

TEST_F(SpaceMapDebugTest, FullAccessOpensEveryNodeUntilSwitchedOff)
{
    // Locked by hand so that the loop below covers a quest lock as well as the unfinished mission
    // on "job".
    Node("east").questLocked = true;
    ASSERT_TRUE(keys.Trigger("space/mapFullAccess"));
    simulator.Update(kStep);
    for (const SpaceMapNode& node : session.spaceMap.GetNodes()) {
        EXPECT_FALSE(node.blocking) << node.name;
        EXPECT_TRUE(node.reachable) << node.name;
    }
    // Switching off needs no undo: the next step finds the mission still unfinished and shuts
    // "past" off again.
    keys.SetFlag(SpaceSimulator::kFullAccessSwitch, false);
    simulator.Update(kStep);
    EXPECT_TRUE(Node("job").blocking);
    EXPECT_FALSE(Node("past").reachable);
}

} // namespace space_map_camera_test
} // namespace qrn
