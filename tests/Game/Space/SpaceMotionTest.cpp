// The player's ship on the map: travel requests, the anchor that runs along each edge in fixed
// time, the eased position, the direction pick and the limited tilt.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Game/Space/SpaceActorMover.h"
#include "Game/Space/SpaceNavigator.h"
#include "tests/Game/Space/SpaceFixture.h"

namespace qrn {
namespace space_motion_test {

using test::SpaceEdge;
using test::SpaceGraphFile;
using test::SpaceNode;

// One update at 60 Hz. Fifteen of them make the quarter of a second that the edge test expects.
constexpr float kStep = 1.0f / 60.0f;
// Radians in one degree: multiply to turn a case's degrees into radians, divide to turn an actor's
// rotation back into degrees.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

class SpaceMotionTest : public test::SpaceFixture
{
protected:
    SpaceMotionTest()
    {
        LoadGraph(
            {SpaceGraphFile(SpaceNode(1, "hub", 0, 0) + SpaceNode(2, "near", 10, 0) + SpaceNode(3, "mid", 0, 600) +
                                SpaceNode(4, "far", -3000, 0) + SpaceNode(5, "locked", 0, -50),
                            SpaceEdge(1, 2) + SpaceEdge(1, 3) + SpaceEdge(1, 4) + SpaceEdge(1, 5))});
        // Set before PlaceShip marks what can be reached, because the edge 1-5 by itself would
        // connect this node to hub.
        Node("locked").questLocked = true;
        PlaceShip("hub");
    }

    // Starts over with a single ship at the named node. Old actors and reachability marks go
    // first, so a test can call this repeatedly, also after loading another graph. The ship
    // pointer is replaced each time.
    void PlaceShip(const std::string& at)
    {
        world.Clear();
        controller.ClearReachable();
        sharedFinder->MarkReachable(&Node(at));
        ship = &world.SpawnActor("ship", Node(at).position);
        world.playerShip = ship;
        session.persistent->CurrentNode = Node(at).id;
    }

    // Counts requests for the cue that are non-positional and at full volume. A cue played at a
    // place or more quietly is not counted, so a test expecting 1 also checks how the sound is
    // played.
    int SoundsNamed(const char* cue) const
    {
        int count = 0;
        for (const SoundRequest& request : session.soundRequests)
            count += request.cue.str() == cue && request.nonPositional && request.volume == 1.0f ? 1 : 0;
        return count;
    }

    SpaceActorMover mover{world};
    // Must stay declared above navigator, whose initializer copies this pointer. PlaceShip marks
    // nodes through the same finder that the navigator holds.
    std::shared_ptr<SpacePathFinder> sharedFinder = std::make_shared<SpacePathFinder>(controller, world);
    std::vector<std::string> interactions;
    // The callback only records the node's name, so a test can tell an interaction from a journey
    // without a simulator.
    SpaceNavigator navigator{world, sharedFinder, [this](SpaceMapNode& node) { interactions.push_back(node.name); }};
    SpaceActor* ship = nullptr;
};

TEST_F(SpaceMotionTest, ANewActorIsAttachedToItsNearestNodeWithoutMoving)
{
    world.Clear();
    SpaceActor& actor = world.SpawnActor("ship", {8.0f, 1.0f});
    // From (8, 1), near at (10, 0) is about 2.2 away and hub about 8.1. The leg starts at the node
    // while the drawn position stays where the actor was spawned.
    EXPECT_EQ(actor.legStart, &Node("near"));
    EXPECT_EQ(actor.legPoint.x, 10.0f);
    EXPECT_EQ(actor.position.x, 8.0f);
    EXPECT_EQ(actor.position.y, 1.0f);
}

// The edges are 10, 600 and 3000 long, yet each takes 15 steps of 1/60 s, or 0.25 s. Travel time
// therefore does not depend on length.
TEST_F(SpaceMotionTest, EveryEdgeTakesFifteenStepsAtSixtyHertz)
{
    for (const char* target : {"near", "mid", "far"}) {
        SCOPED_TRACE(target);
        PlaceShip("hub");
        ASSERT_TRUE(navigator.TravelTo(&Node(target)));
        EXPECT_TRUE(ship->moving);
        int steps = 0;
        // The bound of 100 ends the loop if the anchor never arrives, so a failure shows up as a
        // wrong step count instead of a hang.
        while (ship->legStart != &Node(target) && steps < 100) {
            mover.Update(kStep);
            ++steps;
        }
        EXPECT_EQ(steps, 15);
        EXPECT_EQ(ship->legPoint.x, Node(target).position.x);
        EXPECT_EQ(ship->legPoint.y, Node(target).position.y);
        // Reaching the node and ending the journey are separate: one more update clears the moving
        // flag and the path.
        mover.Update(kStep);
        EXPECT_FALSE(ship->moving);
        EXPECT_TRUE(ship->path.empty());
    }
    // The eased position lags behind on the long edge.
    EXPECT_GT(ship->position.x, -3000.0f);
    EXPECT_LT(ship->position.x, 0.0f);
}

TEST_F(SpaceMotionTest, TravelChangesTheCurrentNodeAtOnceAndPlaysTheShipSound)
{
    // No mover update runs in this test, so the new current node, the sound and the path all come
    // from the request itself.
    EXPECT_TRUE(navigator.TravelTo(&Node("mid")));
    EXPECT_EQ(session.persistent->CurrentNode, 3);
    EXPECT_EQ(SoundsNamed("ship_move"), 1);
    EXPECT_TRUE(interactions.empty());
    // The path holds the nodes still ahead and leaves out the starting node.
    ASSERT_EQ(ship->path.size(), 1u);
    EXPECT_EQ(ship->path.back(), &Node("mid"));
}

TEST_F(SpaceMotionTest, ChoosingTheCurrentNodeInteractsAndAnUnreachableOneDoesNothing)
{
    // Choosing the node the ship is already at counts as success although nothing moves; it goes
    // to the interaction callback and plays no travel sound.
    EXPECT_TRUE(navigator.TravelTo(&Node("hub")));
    EXPECT_EQ(interactions, (std::vector<std::string>{"hub"}));
    EXPECT_FALSE(navigator.TravelTo(&Node("locked")));
    EXPECT_FALSE(navigator.TravelTo(nullptr));
    EXPECT_EQ(session.persistent->CurrentNode, 1);
    EXPECT_EQ(SoundsNamed("ship_move"), 0);
    EXPECT_FALSE(ship->moving);
}

TEST_F(SpaceMotionTest, StartingWithoutARouteInteractsAndStartingOneFreesInteraction)
{
    navigator.StartTravel(Node("hub"));
    EXPECT_EQ(interactions, (std::vector<std::string>{"hub"}));
    world.holdInteraction = true;
    // The path is filled by hand because StartTravel works on the route it finds. With an empty
    // path, as in the call above, it interacts instead.
    ship->path = {&Node("near")};
    navigator.StartTravel(Node("near"));
    EXPECT_TRUE(ship->moving);
    EXPECT_FALSE(world.holdInteraction);
    EXPECT_EQ(interactions.size(), 1u);
}

// The cases fit one limit of about 0.3 on the dot product of the raw push and the unit direction.
// One key gives cos 72 = 0.309 and cos 73 = 0.292. A diagonal push is 1.41 long, so 77.5 degrees
// gives 0.306 and 78.1 gives 0.292, which is why its angle is wider.
TEST_F(SpaceMotionTest, APushPicksTheNeighbourWithinItsAngle)
{
    struct PushCase
    {
        const char* what;
        float degrees; // of the only neighbour, from the current node
        fpVector2 push;
        bool picked;
    };
    const std::vector<PushCase> cases = {
        {"straight ahead", 0.0f, {1, 0}, true},
        {"one key, 72 degrees off", 72.0f, {1, 0}, true},
        {"one key, 73 degrees off", 73.0f, {1, 0}, false},
        {"diagonal, 77.5 degrees off", 45.0f + 77.5f, {1, 1}, true},
        {"diagonal, 78.1 degrees off", 45.0f + 78.1f, {1, 1}, false},
        {"behind", 180.0f, {1, 0}, false},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadGraph(
            {SpaceGraphFile(SpaceNode(1, "hub", 0, 0) + SpaceNode(2, "other", 100.0f * std::cos(c.degrees * kDegree),
                                                                  100.0f * std::sin(c.degrees * kDegree)),
                            SpaceEdge(1, 2))});
        // Repeated for each case because the graph has just been replaced, and reachability has to
        // be marked on the new nodes.
        PlaceShip("hub");
        const SpaceMapNode* picked = navigator.FindNeighbourInDirection(c.push);
        EXPECT_EQ(picked != nullptr, c.picked);
    }
}

TEST_F(SpaceMotionTest, APushSkipsUnreachableAndBlockingNeighboursAndTakesTheLaterOfEquals)
{
    LoadGraph({SpaceGraphFile(SpaceNode(1, "hub", 0, 0) + SpaceNode(2, "up", 100, 100) +
                                  SpaceNode(3, "down", 100, -100) + SpaceNode(4, "ahead", 100, 0, "main_mission") +
                                  SpaceNode(5, "beyond", 200, 0, "second_mission"),
                              SpaceEdge(1, 2) + SpaceEdge(1, 3) + SpaceEdge(4, 5))});
    PlaceShip("hub");
    // Both up and down lie 45 degrees off the push, and the later one wins the tie. The node
    // straight ahead has no edge to hub, so it is not reached and cannot win.
    EXPECT_EQ(navigator.FindNeighbourInDirection({1, 0}), &Node("down"));
    // From a blocking node, blocking neighbours are not offered.
    Node("ahead").reachable = true;
    // Set by hand, since nodes 4 and 5 form an island that marking from hub does not enter.
    Node("beyond").reachable = true;
    session.persistent->CurrentNode = 4;
    EXPECT_EQ(navigator.FindNeighbourInDirection({1, 0}), nullptr);
    Node("beyond").blocking = false;
    EXPECT_EQ(navigator.FindNeighbourInDirection({1, 0}), &Node("beyond"));
    Node("beyond").reachable = false;
    EXPECT_EQ(navigator.FindNeighbourInDirection({1, 0}), nullptr);
}

// Rotation is kept from 0 to 360 degrees, so a tilt of -20 reads as 340. A ship heading left is
// mirrored rather than turned over: up left is a tilt of -45, limited to -20, while down left is
// +45, limited to 20.
TEST_F(SpaceMotionTest, TheShipTiltsTowardItsHeadingWithinItsLimit)
{
    test::LoadElements<SpaceActorDefinition>(
        test::Element<SpaceActorDefinition>("free", "<Rotation Speed=\"5\" Max=\"180\"/>"));
    struct TiltCase
    {
        const char* what;
        const char* definition;
        fpVector2 heading;
        float degrees;
    };
    const std::vector<TiltCase> cases = {
        {"up right, limited", "ship", {1, 1}, 20.0f},
        {"down right, limited", "ship", {1, -1}, 340.0f},
        {"up left faces left, limited", "ship", {-1, 1}, 340.0f},
        {"down left, limited", "ship", {-1, -1}, 20.0f},
        {"small tilt within the limit", "ship", {1, 0.1f}, std::atan2(0.1f, 1.0f) / kDegree},
        {"free", "free", {1, 1}, 45.0f},
    };
    for (const TiltCase& c : cases) {
        SCOPED_TRACE(c.what);
        world.Clear();
        SpaceActor& actor = world.SpawnActor(c.definition, {0, 0});
        actor.heading = c.heading.Normalized();
        // Speed 5 for 0.2 s takes the whole turn.
        mover.UpdateActor(actor, 0.2f);
        EXPECT_NEAR(actor.rotation / kDegree, c.degrees, 1e-3f);
    }
}

} // namespace space_motion_test
} // namespace qrn
