/*
 * Exercises ships docking at and leaving the player's ship, together with the doors, camera shake,
 * sounds and travel speed that go with it. Each test places ships, steps the simulator and then
 * reads ship state, the calls and shakes logs and the session's sound requests. An arrival runs a
 * timer down to zero, opens the docking doors, waits out a pause held on the world and then
 * becomes Docked; a departure closes open doors, waits the same pause, flies back past its start
 * and is destroyed. The logs accumulate over a test, so several tests clear them or count entries
 * instead of expecting a fixed list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "tests/Game/Navigation/ShipFixture.h"

namespace qrn {
namespace docking_test {

// Sixty steps make one simulated second, so step counts below convert directly: 30 steps are half
// of a one second approach.
constexpr float kDt = 1.0f / 60.0f;
const fpVector2 kStart{3000.0f, 0.0f};
const fpVector2 kEnd{0.0f, 0.0f};

// Puts a player's ship with one closed docking door in the world before each test, so every
// arrival or departure has a door to act on unless the test takes its docking flag away.
class DockingTest : public test::ShipFixture
{
protected:
    // The player's ship starts on its target with no approach time, so it takes no part in the
    // approach flights. Its id must be on the world because the simulator has to tell it apart
    // from docked ships that may leave.
    DockingTest()
    {
        playerShip = &AddArrivingShip(kEnd, kEnd, 0.0f);
        world.playerShipId = playerShip->id;
        dockingDoor = &AddDoor(*playerShip, {120.0f, 60.0f, 120.0f, 60.0f}, false, true);
        // The view over the player's ship only.
        world.camera.visibleRect = {-500.0f, -500.0f, 1000.0f, 1000.0f};
    }

    // A docked enemy ship beside the player's, at the end of its approach.
    TileMap& AddDockedShip(bool leavesOnItsOwn)
    {
        // Built as an arrival and then moved by hand to the state after docking. The start at x
        // 3000 stays on the ship, and a later departure flies back towards it.
        TileMap& ship = AddArrivingShip(kStart, kEnd, 5.0f);
        ship.Docking = DockingState::Docked;
        ship.DockingTimer = 0.0f;
        ship.ReferencePosition = kEnd;
        ship.UndockRequested = leavesOnItsOwn;
        return ship;
    }

    // The decimal id as it appears at the end of log entries such as the destroy and remove chains
    // calls.
    std::string Id(const Entity& entity) const { return std::to_string(entity.id.value); }

    TileMap* playerShip = nullptr;
    Door* dockingDoor = nullptr;
};

// Follows one arrival through its three moments: the early bump near the end of the flight, the
// landing that opens the doors, and the change to Docked when the pause ends.
TEST_F(DockingTest, ArrivalSendsDockBumpsOpensTheDoorsAndDocksAfterThePause)
{
    TileMap& ship = AddArrivingShip(kStart, kEnd, 1.0f);

    // Half way through, the ship has covered 1 - 0.5^2 of its way and the approach shows half.
    for (int step = 0; step < 30; ++step)
        simulator->Update(kDt);
    // The way left shrinks with the square of the time left: at timer 0.5 of 1.0 a quarter of 3000
    // remains, which is 750.
    EXPECT_NEAR(ship.ReferencePosition.x, 750.0f, 0.05f);
    EXPECT_NEAR(travel.approach, 1000.0f, 0.05f);
    EXPECT_TRUE(calls.empty());

    // The "dock" event and the strong bump come in the step that passes below 3 % of the approach.
    const std::int32_t dockStep = RunUntil(kDt, 60, [&] { return CountCalls("event dock") != 0; }) + 30;
    EXPECT_LT(ship.DockingTimer, 0.03f);
    EXPECT_GE(ship.DockingTimer + kDt, 0.03f);
    // After 58 steps 2/60 = 0.033 is left, still above 0.03; after 59 steps 1/60 = 0.017 is left,
    // so the cue fires there and not on landing.
    EXPECT_EQ(dockStep, 59);
    EXPECT_EQ(ship.DockCuePlayed, 1);
    ASSERT_EQ(shakes.size(), 1u);
    // This is an impact of strength 1: shake vector 600, magnitude 10 for 2 seconds and a kick of
    // -100. The landing below uses a tenth of each.
    EXPECT_EQ(shakes[0], fpVector2(600.0f, 0.0f));
    EXPECT_EQ(world.cameraState.shakeStrength, 10.0f);
    EXPECT_EQ(world.cameraState.shakeRemaining, 2.0f);
    EXPECT_EQ(world.cameraState.recoilVector, fpVector2(-100.0f, 0.0f));
    EXPECT_TRUE(session.soundRequests.empty());
    EXPECT_FALSE(dockingDoor->interaction.Active);

    // The camera has played its shake and kick out by the time the ship sits on its target.
    world.cameraState.shakeRemaining = 0.0f;
    // Without clearing both timers the landing would hardly show: a fresh shake of magnitude 10 is
    // not weakened to 1, and a running kick keeps its -100.
    world.cameraState.recoilRemaining = 0.0f;
    travel.speed = 40.0f;
    const std::int32_t arrivalStep = RunUntil(kDt, 10, [&] { return !session.soundRequests.empty(); }) + dockStep;
    // Sixty subtractions of a rounded 1/60 need not end exactly at zero, so the landing may fall
    // one step to either side.
    EXPECT_NEAR(arrivalStep, 60, 1);
    EXPECT_EQ(ship.DockingTimer, 0.0f);
    EXPECT_EQ(ship.ReferencePosition, kEnd);
    EXPECT_EQ(travel.speed, 0.0f);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_STREQ(session.soundRequests[0].cue.c_str(), "docking_impact");
    EXPECT_EQ(session.soundRequests[0].volume, 1.0f);
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_NEAR(shakes[1].x, 60.0f, 1e-4f);
    EXPECT_NEAR(world.cameraState.shakeStrength, 1.0f, 1e-6f);
    EXPECT_NEAR(world.cameraState.recoilVector.x, -10.0f, 1e-5f);
    EXPECT_EQ(world.dockingPause, 1.5f);
    // The door switch updates the door's links, so move ranges are out of date.
    EXPECT_EQ(calls, std::vector<std::string>({"event dock", "open", "range"}));
    EXPECT_TRUE(dockingDoor->interaction.Active);
    EXPECT_TRUE(dockingDoor->interaction.Enabled);
    EXPECT_EQ(ship.Docking, DockingState::Docking);

    // Docked when the pause runs out, 1.5 seconds later, without another bump or sound.
    const std::int32_t pauseSteps = RunUntil(kDt, 200, [&] { return ship.Docking == DockingState::Docked; });
    // The pause can only end on a step boundary, so a deviation of just over one step is allowed.
    EXPECT_NEAR(pauseSteps * kDt, 1.5f, kDt * 1.01f);
    EXPECT_EQ(world.dockingPause, 0.0f);
    EXPECT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(shakes.size(), 2u);
    EXPECT_EQ(CountCalls("event dock"), 1);
    EXPECT_EQ(ship.ReferencePosition, kEnd);
}

TEST_F(DockingTest, AStepLongerThanTheRestLandsExactlyOnTheTarget)
{
    // The first step leaves about 0.01 of the 0.05 seconds. The second is far longer than that, so
    // the timer has to stop at zero and the position must be the target itself, not a point beyond
    // it.
    TileMap& ship = AddArrivingShip(kStart, kEnd, 0.05f);
    simulator->Update(0.04f);
    EXPECT_NE(ship.ReferencePosition, kEnd);
    simulator->Update(0.5f);
    EXPECT_EQ(ship.DockingTimer, 0.0f);
    EXPECT_EQ(ship.ReferencePosition, kEnd);
    EXPECT_EQ(CountCalls("open"), 1);
}

// The pause belongs to the world and not to a ship, so landings in the same step must not stack
// pauses, sounds or door switches.
TEST_F(DockingTest, TwoShipsArrivingTogetherShareOnePause)
{
    TileMap& first = AddArrivingShip(kStart, kEnd, 1.0f);
    TileMap& second = AddArrivingShip({kStart.x, 600.0f}, {0.0f, 600.0f}, 1.0f);
    world.cameraState.shakeRemaining = 0.0f;
    RunUntil(kDt, 100, [&] { return world.dockingPause > 0.0f; });
    ASSERT_GT(world.dockingPause, 0.0f);

    // One sound, one arrival bump and one door opening for both.
    EXPECT_EQ(session.soundRequests.size(), 1u);
    ASSERT_EQ(shakes.size(), 3u); // two "dock" bumps, then one arrival bump
    EXPECT_NEAR(shakes[2].x, 60.0f, 1e-4f);
    EXPECT_EQ(CountCalls("open"), 1);
    EXPECT_EQ(CountCalls("event dock"), 2);

    // The wait ends as soon as either ship is docked, and both are checked right after it, so both
    // have to change state in the same update.
    RunUntil(kDt, 200, [&] { return first.Docking == DockingState::Docked || second.Docking == DockingState::Docked; });
    EXPECT_EQ(first.Docking, DockingState::Docked);
    EXPECT_EQ(second.Docking, DockingState::Docked);
    EXPECT_EQ(first.ReferencePosition, kEnd);
    EXPECT_EQ(second.ReferencePosition, fpVector2(0.0f, 600.0f));
    EXPECT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(shakes.size(), 3u);
}

// With a duration of zero there is no share of the approach to compute, so the position must stay
// finite. The doors and the pause still run, while the bump and the sound are left out.
TEST_F(DockingTest, AShipPlacedWithoutApproachTimeArrivesSilently)
{
    TileMap& ship = AddArrivingShip(kEnd, kEnd, 0.0f);
    ship.Docking = DockingState::Docking;
    simulator->Update(kDt);
    EXPECT_TRUE(session.soundRequests.empty());
    EXPECT_TRUE(shakes.empty());
    EXPECT_EQ(CountCalls("open"), 1);
    EXPECT_EQ(world.dockingPause, 1.5f);
    RunUntil(kDt, 200, [&] { return ship.Docking == DockingState::Docked; });
    EXPECT_EQ(ship.Docking, DockingState::Docked);
    EXPECT_TRUE(std::isfinite(ship.ReferencePosition.x));
}

// Tries the same departure with a crew member aboard the ship, with one held back on the player's
// ship, and with nobody in the way. The first two must leave no trace in the logs.
TEST_F(DockingTest, CrewAboardKeepsAShipDocked)
{
    TileMap& ship = AddDockedShip(true);
    travel.gameState = GameState::Roaming;
    Actor& member = AddUnit("cowbots", {60.0f, 30.0f}, ship.id);
    // The crew list holds plain 32-bit numbers, so the entity id is narrowed here; the unit counts
    // as crew through this list.
    world.crewIds.push_back(static_cast<std::int32_t>(member.id.value));

    // Aboard the docked ship.
    simulator->Update(kDt);
    EXPECT_EQ(ship.Docking, DockingState::Docked);

    // On the player's ship where the crew test holds it back.
    member.ownerMapId = playerShip->id;
    // The member has changed ships by now, so only the crew test can still stop the departure.
    blockingCrewId = member.id;
    EXPECT_FALSE(simulator->Undock(true));
    EXPECT_EQ(ship.Docking, DockingState::Docked);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(shakes.empty());

    // Free to go: one ship leaves with its event, bump, chains, graph and the encounter's end.
    blockingCrewId = {};
    EXPECT_TRUE(simulator->Undock(true));
    EXPECT_EQ(ship.Docking, DockingState::Undocking);
    // Departure has its own two seconds; the five seconds of the approach that the ship was built
    // with are not reused.
    EXPECT_EQ(ship.DockingTimer, 2.0f);
    EXPECT_EQ(ship.DockingDuration, 2.0f);
    EXPECT_EQ(calls, std::vector<std::string>({"event undock", "remove chains " + Id(ship), "leave 0"}));
    ASSERT_EQ(shakes.size(), 1u);
    // Half of the 600 that a full impact gives, so leaving is a bump of strength 0.5.
    EXPECT_EQ(shakes[0], fpVector2(300.0f, 0.0f));
    // The ship is already Undocking and the player's ship does not count, so there is nothing left
    // to send away, even without the restriction to ships that asked to leave.
    EXPECT_FALSE(simulator->Undock(false));
}

// Undock(true) takes only ships with UndockRequested set, while Undock(false) takes a docked ship
// whether or not it asked.
TEST_F(DockingTest, OnlyShipsThatLeaveOnTheirOwnGoUnlessSentAway)
{
    TileMap& ship = AddDockedShip(false);
    EXPECT_FALSE(simulator->Undock(true));
    EXPECT_EQ(ship.Docking, DockingState::Docked);
    // While tactics run, nothing leaves on its own either.
    ship.UndockRequested = true;
    travel.gameState = GameState::Tactics;
    simulator->Update(kDt);
    EXPECT_EQ(ship.Docking, DockingState::Docked);

    // Taken back so that the next call succeeds through its argument and not through the request.
    ship.UndockRequested = false;
    EXPECT_TRUE(simulator->Undock(false));
    EXPECT_EQ(ship.Docking, DockingState::Undocking);
    // The player's ship never leaves.
    EXPECT_EQ(playerShip->Docking, DockingState::Docked);
}

TEST_F(DockingTest, ADepartureClosesTheDoorsWaitsAndIsDestroyedOutOfView)
{
    TileMap& ship = AddDockedShip(false);
    dockingDoor->interaction.Active = true;
    dockingDoor->interaction.Enabled = true;
    ASSERT_TRUE(simulator->Undock(false));
    // Drops the entries Undock itself logged, so the list below holds only what the first update
    // does.
    calls.clear();

    simulator->Update(kDt);
    EXPECT_EQ(calls, std::vector<std::string>({"close locked", "range"}));
    EXPECT_FALSE(dockingDoor->interaction.Active);
    EXPECT_EQ(world.dockingPause, 1.5f);

    // Still for the pause.
    const std::int32_t held = RunUntil(kDt, 200, [&] { return ship.ReferencePosition != kEnd; });
    // The ship keeps its exact docked position while the pause runs, so the first change of
    // position marks the end of the pause.
    EXPECT_NEAR(held * kDt, 1.5f, kDt * 1.01f);
    EXPECT_EQ(CountCalls("close locked"), 1);

    // Gathering speed back towards the start: a quarter of the way after half the time.
    const std::int32_t half = RunUntil(kDt, 200, [&] { return ship.DockingTimer <= 1.0f; });
    ASSERT_GT(half, 0);
    // One second of two gives 0.5 squared, a quarter of 3000. A step moves the ship about 25 units
    // at this point, hence the tolerance of 30.
    EXPECT_NEAR(ship.ReferencePosition.x, 3000.0f * 0.25f, 30.0f);

    // Destroyed once past the start, where its grown bounds leave the view.
    const std::int32_t gone = RunUntil(kDt, 200, [&] { return CountCalls("destroy " + Id(ship)) != 0; });
    ASSERT_GT(gone, 0);
    EXPECT_EQ(world.registry.Find(ship.id), nullptr);
}

TEST_F(DockingTest, ADepartureWithoutDockingDoorsLeavesWithoutAPause)
{
    // This was the only docking door. With none to close there is nothing to wait for, and the
    // ship already moves in the first update.
    dockingDoor->dockingDoor = false;
    TileMap& ship = AddDockedShip(false);
    // Copied up front because the lookup goes on after the ship has left the registry.
    const Entity::ID id = ship.id;
    ASSERT_TRUE(simulator->Undock(false));
    simulator->Update(kDt);
    EXPECT_EQ(world.dockingPause, 0.0f);
    EXPECT_NE(ship.ReferencePosition, kEnd);
    const std::int32_t gone = RunUntil(kDt, 600, [&] { return world.registry.Find(id) == nullptr; });
    ASSERT_GT(gone, 0);
}

TEST_F(DockingTest, ADepartingShipStillInViewFliesOnPastItsStart)
{
    TileMap& ship = AddDockedShip(false);
    ASSERT_TRUE(simulator->Undock(false));
    // The view now spans x -500 to 4500, so the start at 3000 lies well inside it and reaching the
    // start is not enough to be destroyed.
    world.camera.visibleRect = {-500.0f, -500.0f, 5000.0f, 1000.0f};
    const Entity::ID id = ship.id;
    float farthest = 0.0f;
    const std::int32_t gone = RunUntil(kDt, 600, [&] {
        // The lookup has to come before the position is read, since the ship may have been
        // destroyed in the step just taken.
        if (world.registry.Find(id) == nullptr)
            return true;
        farthest = ship.ReferencePosition.x;
        return false;
    });
    ASSERT_GT(gone, 0);
    // The grown bounds start 1000 before the ship, so they leave the view's right edge at x 5500.
    EXPECT_GT(farthest, kStart.x);
    EXPECT_GE(farthest, 5500.0f);
    EXPECT_EQ(CountCalls("destroy " + std::to_string(id.value)), 1);
}

TEST_F(DockingTest, MissionOverFreezesShipsButNotTheTravelSpeed)
{
    TileMap& arriving = AddArrivingShip(kStart, kEnd, 1.0f);
    TileMap& leaving = AddDockedShip(true);
    travel.gameState = GameState::Roaming;
    world.missionComplete = true;
    // Two seconds would be enough for the one second approach to finish and for the docked ship to
    // go, so unchanged values show a real freeze.
    for (int step = 0; step < 120; ++step)
        simulator->Update(kDt);
    EXPECT_EQ(arriving.DockingTimer, 1.0f);
    EXPECT_EQ(arriving.ReferencePosition, kStart);
    EXPECT_EQ(leaving.Docking, DockingState::Docked);
    EXPECT_TRUE(calls.empty());
    EXPECT_GT(travel.speed, 0.0f);

    world.missionComplete = false;
    simulator->Update(kDt);
    EXPECT_EQ(leaving.Docking, DockingState::Undocking);
    EXPECT_LT(arriving.DockingTimer, 1.0f);
}

TEST_F(DockingTest, TravelSpeedGrowsToTheShipSpeedOnlyBetweenEncounters)
{
    EXPECT_EQ(simulator->shipSpeed, kShipSpeed);
    EXPECT_EQ(simulator->shipAcceleration, kShipAcceleration);
    for (int step = 0; step < 60; ++step)
        simulator->Update(kDt);
    // Sixty steps are one second, so the speed gained from rest equals the acceleration.
    EXPECT_NEAR(travel.speed, kShipAcceleration, 0.01f);
    for (int step = 0; step < 600; ++step)
        simulator->Update(kDt);
    // Compared exactly: growth ends on the ship speed itself and must not overshoot by part of a
    // step.
    EXPECT_EQ(travel.speed, kShipSpeed);

    travel.speed = 10.0f;
    world.encounter = std::make_shared<EncounterDefinition>();
    simulator->Update(kDt);
    EXPECT_EQ(travel.speed, 10.0f);
    // Already faster than the ship goes: left alone.
    world.encounter = nullptr;
    travel.speed = 400.0f;
    simulator->Update(kDt);
    EXPECT_EQ(travel.speed, 400.0f);
}

TEST_F(DockingTest, RemoveDepartingShipsDestroysOnlyDepartingOnesThenTheQueue)
{
    TileMap& staying = AddDockedShip(false);
    TileMap& leaving = AddDockedShip(false);
    // Set directly rather than through Undock, so that the log holds only the removal calls. The
    // ship goes first and the destroy queue is run after it.
    leaving.Docking = DockingState::Undocking;
    simulator->RemoveDepartingShips();
    EXPECT_EQ(calls, std::vector<std::string>({"destroy " + Id(leaving), "destroy queue"}));
    EXPECT_NE(world.registry.Find(staying.id), nullptr);
}

TEST_F(DockingTest, DockingDoorsAnswerOpenOnlyWhenNoneIsClosed)
{
    Door& plain = AddDoor(*playerShip, {360.0f, 60.0f, 120.0f, 60.0f}, false, false);
    EXPECT_FALSE(simulator->AreDockingDoorsOpen());
    simulator->SetDockingDoorsOpen(true);
    EXPECT_TRUE(simulator->AreDockingDoorsOpen());
    // The switch touches docking doors only; this one stays closed, and the answer above is still
    // open.
    EXPECT_FALSE(plain.interaction.Active);
    Door& second = AddDoor(*playerShip, {600.0f, 60.0f, 120.0f, 60.0f}, false, true);
    EXPECT_FALSE(simulator->AreDockingDoorsOpen());
    second.interaction.Active = true;
    EXPECT_TRUE(simulator->AreDockingDoorsOpen());
}

// One row: the shake and kick on the camera before the impact, the strength applied, and what must
// be left afterwards.
struct ImpactCase
{
    const char* name;
    float shakeLeft;
    float shakeMagnitude;
    float kickLeft;
    float strength;
    float expectedLeft;
    float expectedMagnitude;
    float expectedKickX;
};

TEST_F(DockingTest, ImpactStrengthensAFreshShakeAndRestartsAnOldOne)
{
    // An impact asks for magnitude 10 times its strength and a kick of -100 times its strength.
    // With at least 2 seconds left a shake keeps its time and the larger magnitude: 3 against 5
    // gives 5, 8 against 5 stays 8. With 1.9 left it restarts at 2 seconds and 5, although 8 was
    // stronger. At strength 0 the shake restarts at 0, but no kick begins.
    const ImpactCase cases[] = {
        // A shake that has just started is only strengthened, never weakened.
        {"fresh, stronger", 2.0f, 3.0f, 0.0f, 0.5f, 2.0f, 5.0f, -50.0f},
        {"fresh, weaker", 2.5f, 8.0f, 0.0f, 0.5f, 2.5f, 8.0f, -50.0f},
        // One that has run a while restarts at the new magnitude.
        {"old", 1.9f, 8.0f, 0.0f, 0.5f, 2.0f, 5.0f, -50.0f},
        // A kick still running keeps its offset.
        {"kick running", 0.0f, 0.0f, 0.1f, 1.0f, 2.0f, 10.0f, 7.0f},
        {"no strength", 0.0f, 4.0f, 0.0f, 0.0f, 2.0f, 0.0f, 7.0f},
    };
    for (const ImpactCase& c : cases) {
        SCOPED_TRACE(c.name);
        BattleCameraState& camera = world.cameraState;
        camera.shakeRemaining = c.shakeLeft;
        camera.shakeDuration = 3.0f;
        camera.shakeStrength = c.shakeMagnitude;
        // Duration 3 and linear easing differ from what a restart sets, so a restart can be told
        // from a shake that was only strengthened.
        camera.shakeEasing = static_cast<std::int32_t>(EasingType::Linear);
        camera.recoilRemaining = c.kickLeft;
        camera.recoilDuration = 0.2f;
        // The 7 matches no kick an impact produces, so finding it afterwards means the kick was
        // left alone.
        camera.recoilVector = {7.0f, 0.0f};
        shakes.clear();
        simulator->ApplyImpact(c.strength);
        EXPECT_EQ(world.cameraState.shakeRemaining, c.expectedLeft);
        EXPECT_EQ(world.cameraState.shakeStrength, c.expectedMagnitude);
        EXPECT_EQ(world.cameraState.recoilVector.x, c.expectedKickX);
        if (c.expectedLeft != c.shakeLeft) {
            EXPECT_EQ(world.cameraState.shakeDuration, 2.0f);
            EXPECT_EQ(world.cameraState.shakeEasing, static_cast<std::int32_t>(EasingType::Quadratic));
        }
        // The shake is reported once per impact, even at strength 0, where its vector is zero.
        ASSERT_EQ(shakes.size(), 1u);
        EXPECT_EQ(shakes[0], fpVector2(600.0f * c.strength, 0.0f));
    }
}

} // namespace docking_test
} // namespace qrn
