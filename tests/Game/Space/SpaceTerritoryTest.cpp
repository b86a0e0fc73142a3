// Territory changes: entering at a node or the start node, the progress index, the exit's leave and
// arrive phases with their fade, and the exit that offers a new campaign.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Space/SpaceMapAsset.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Space/SpaceSimulatorFixture.h"
#include "tests/Support/TextureContent.h"

namespace qrn {
namespace space_territory_test {

using test::ClearTable;
using test::Element;
using test::LoadElements;
using test::SpaceEdge;
using test::SpaceGraphFile;
using test::SpaceNode;

// Writes three small territories as content files and definitions, then lets the simulator enter
// them as the game would. Entering loads the graph, replaces the actors, places the ship and
// updates the campaign record; the tests read the results from the world, the session and the
// simulator. An exit is only requested by InteractWithNode and is carried out by the Update calls
// that follow, so those tests step time in units of kStep.
constexpr float kStep = 1.0f / 60.0f;

// Exits name their nodes, not ids. The reset exit leaves both targets empty and sets only the
// flag.
std::string Exit(const std::string& from, const std::string& toTerritory, const std::string& toNode, bool reset)
{
    return "<ExitDestination><FromNode>" + from + "</FromNode><ToNode>" + toNode + "</ToNode><ToTerritory>" +
           toTerritory + "</ToTerritory><ResetProgress>" + (reset ? "1" : "0") + "</ResetProgress></ExitDestination>";
}

// The territory's name is also its map's name, so "one" leads to SpaceMaps/one.ge. An empty
// backdrop leaves the element out altogether, which is the case that must end up as "default".
std::string Territory(const std::string& name, const std::string& start, const std::string& exits,
                      const std::string& backdrop = "")
{
    const std::string scenery = backdrop.empty() ? std::string() : "<Backdrop>" + backdrop + "</Backdrop>";
    return Element<TerritoryDefinition>(name, "<Map>" + name + "</Map><StartNode>" + start +
                                                  "</StartNode><ExitDestinations>" + exits + "</ExitDestinations>" +
                                                  scenery);
}

class SpaceTerritoryTest : public test::SpaceSimulatorFixture
{
protected:
    // The base is built before assets_, so it may keep this address but must not use it while it
    // is being constructed.
    SpaceTerritoryTest() : SpaceSimulatorFixture({&assets_, nullptr})
    {
        AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap");
        const std::string dir = env_.ContentDir();
        // one: a - out (the exit east), a - b; two: in - mid - reset (the exit that starts anew).
        test::WriteContentFile(
            dir, "SpaceMaps/one.ge",
            SpaceGraphFile(SpaceNode(1, "a", 0, 0) + SpaceNode(2, "out", 300, 0) + SpaceNode(3, "b", 0, 200),
                           SpaceEdge(1, 2) + SpaceEdge(3, 1)));
        test::WriteContentFile(dir, "SpaceMaps/two.ge",
                               SpaceGraphFile(SpaceNode(1, "in", 1000, 1000) + SpaceNode(2, "mid", 1000, 1300) +
                                                  SpaceNode(3, "reset", 1400, 1300),
                                              SpaceEdge(1, 2) + SpaceEdge(2, 3)));
        test::WriteContentFile(dir, "SpaceMaps/empty.ge", SpaceGraphFile("", ""));
        // Comes after the map files are written, so that they are in the folder when it is read.
        FileHandler::Initialize(dir);
        // The order matters: it gives the progress indexes one 0, two 1 and empty 2, and makes
        // "one" the territory that an unknown name falls back to.
        LoadElements<TerritoryDefinition>(Territory("one", "a", Exit("out", "two", "mid", false)) +
                                          Territory("two", "in", Exit("reset", "", "", true), "nebula") +
                                          Territory("empty", "x", ""));
        LoadElements<SpaceActorDefinition>(Element<SpaceActorDefinition>("player_ship", "<Movement MaxSpeed=\"6\"/>"));
        session.popups = &popups;
    }
    ~SpaceTerritoryTest() override
    {
        // File handling and the asset types are global state, so they are put back for the next
        // test.
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
    }

    // Updates until the transition state changes (at most 2 s).
    int RunUntilStateLeaves(int32_t state)
    {
        int steps = 0;
        // The cap ends the loop even when the state never changes. The count alone does not tell
        // the two apart, so callers check the state afterwards.
        while (world.transitionState == state && steps < 120) {
            simulator.Update(kStep);
            ++steps;
        }
        return steps;
    }

    TempEnvironment env_;
    AssetHandler assets_;
    PopupQueue popups;
};

TEST_F(SpaceTerritoryTest, AShipEntersAtTheNodeOfTheIdElseAtTheStartNode)
{
    struct Case
    {
        int32_t id;
        const char* at;
    };
    // 3 and 2 are ids in the graph; 42 is not and leads to the start node a. Each round enters
    // again over the ship of the one before, which is what the actor count checks.
    for (const Case& c : {Case{3, "b"}, Case{2, "out"}, Case{42, "a"}}) {
        SCOPED_TRACE(c.id);
        simulator.EnterTerritory("one", c.id);
        ASSERT_NE(world.playerShip, nullptr);
        EXPECT_EQ(world.actors.size(), 1u) << "entering replaces the actors";
        EXPECT_EQ(world.playerShip->position, Node(c.at).position);
        EXPECT_EQ(world.playerShip->legStart, &Node(c.at));
        EXPECT_EQ(session.persistent->CurrentNode, Node(c.at).id);
        EXPECT_EQ(session.persistent->CurrentTerritory, "one");
        // The heading follows the node's first edge: from a at (0, 0) to out at (300, 0) it is (1,
        // 0).
        EXPECT_EQ(world.playerShip->heading, simulator.GetController().GetExitDirection(&Node(c.at)));
        EXPECT_EQ(world.camera.position, world.playerShip->position);
    }
    // a's first edge leads to out, b's to a.
    EXPECT_EQ(simulator.GetController().GetExitDirection(&Node("b")), fpVector2(0.0f, -1.0f));
}

// The session's backdrop follows the territory entered, "default" for one that names none, and
// its event is raised only when the name changes.
TEST_F(SpaceTerritoryTest, EnteringATerritorySetsTheSessionsBackdrop)
{
    int raised = 0;
    auto connection = session.backdropChanged.Connect([&raised] { ++raised; });
    struct Case
    {
        const char* territory;
        const char* backdrop;
        int raised;
    };
    // The counts add up over the rounds: entering two raises the event once, entering it again
    // leaves the count at 1, and going to one makes it 2.
    for (const Case& c : {Case{"two", "nebula", 1}, Case{"two", "nebula", 1}, Case{"one", "default", 2}}) {
        SCOPED_TRACE(c.territory);
        simulator.EnterTerritory(c.territory, 1);
        EXPECT_EQ(session.backdropName, c.backdrop);
        EXPECT_EQ(raised, c.raised);
    }
}

TEST_F(SpaceTerritoryTest, EnteringAtAnUnknownNodeNameTakesTheStartNode)
{
    simulator.EnterTerritoryAtNode("two", "nowhere");
    EXPECT_EQ(world.playerShip->position, Node("in").position);
    // The same call with a name the graph knows, to show that the start node was a fallback and
    // not the usual result.
    simulator.EnterTerritoryAtNode("two", "mid");
    EXPECT_EQ(world.playerShip->position, Node("mid").position);
}

TEST_F(SpaceTerritoryTest, AnUnknownTerritoryIsTheFirstOneAndIsLogged)
{
    testing::LogCapture log;
    simulator.EnterTerritory("nowhere", 1);
    EXPECT_EQ(session.persistent->CurrentTerritory, "one");
    // Three nodes are the graph of "one", so the map was replaced along with the recorded name.
    EXPECT_EQ(session.spaceMap.GetNodes().size(), 3u);
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged = logged || line.find("no territory 'nowhere'") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SpaceTerritoryTest, AnEmptyGraphGetsAShipAtTheOriginAndNothingReachable)
{
    session.mapOpen = true;
    // The start node "x" is not in the graph either, so neither the id nor the name finds a place
    // for the ship.
    simulator.EnterTerritory("empty", 1);
    ASSERT_NE(world.playerShip, nullptr);
    EXPECT_EQ(world.playerShip->position, fpVector2());
    EXPECT_EQ(world.playerShip->legStart, nullptr);
    EXPECT_EQ(session.persistent->CurrentNode, -1);
    // Both calls have to cope with a ship that has no node under it: legStart is null and the
    // recorded id is -1.
    simulator.Update(kStep);
    simulator.OnMapOpened();
    EXPECT_EQ(world.playerShip->position, fpVector2());
}

TEST_F(SpaceTerritoryTest, TheProgressIndexOnlyGrowsAndTheMusicOverrideEnds)
{
    session.musicOverride = "boss";
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    simulator.EnterTerritory("empty", 0);
    // "empty" is third in the table, index 2. "two" has index 1, so entering it afterwards must
    // not lower the record.
    EXPECT_EQ(session.persistent->Summary.HighestTerritoryIndex, 2);
    EXPECT_TRUE(session.musicOverride.empty());
    EXPECT_EQ(session.pendingEncounter, nullptr);
    simulator.EnterTerritory("two", 0);
    EXPECT_EQ(session.persistent->Summary.HighestTerritoryIndex, 2);
}

TEST_F(SpaceTerritoryTest, AnExitFadesOutLoadsTheNextTerritoryAndFadesIn)
{
    session.mapOpen = true;
    simulator.EnterTerritory("one", 2);
    std::vector<std::string> announced;
    EventConnection heard = session.exitNodeActivated.Connect([&](const std::string& n) { announced.push_back(n); });
    simulator.Update(kStep);
    // Drops the sounds made so far, so that the single ship_move counted below belongs to the
    // departure.
    session.soundRequests.clear();
    simulator.InteractWithNode(Node("out"));
    // The announcement comes at once, but the fade has not begun: the change of state waits for
    // the next Update.
    EXPECT_EQ(announced, std::vector<std::string>{"out"});
    EXPECT_EQ(simulator.GetFadeAlpha(), 0.0f);

    simulator.Update(kStep);
    // State 1 is leaving, 2 is arriving and 0 is no change under way.
    ASSERT_EQ(world.transitionState, 1);
    EXPECT_EQ(SoundsNamed("ship_move"), 1);
    // out's first edge leads back west to a: the ship turns east, away from it.
    EXPECT_FLOAT_EQ(world.playerShip->heading.x, 1.0f);
    EXPECT_FLOAT_EQ(world.playerShip->heading.y, 0.0f);
    EXPECT_EQ(world.transitionTimer, 0.6f);
    EXPECT_NEAR(simulator.GetFadeAlpha(), 0.0f, 1e-6f) << "transparent as leaving starts";
    // Travel input is ignored during the change.
    UserInput input;
    input.GetAction("activate").bits = ActionState::Pressed;
    EXPECT_FALSE(simulator.GetNavigator().HandleInput(input));

    const int leaving = RunUntilStateLeaves(1);
    // 0.6 s at 60 steps a second is 36 steps; one step either way allows for rounding in the
    // summed time.
    EXPECT_NEAR(leaving, 36, 1);
    ASSERT_EQ(world.transitionState, 2);
    EXPECT_EQ(session.persistent->CurrentTerritory, "two");
    ASSERT_NE(world.playerShip, nullptr);
    // Not the start node: the exit's target survives the rebuild of the exits that held it.
    EXPECT_EQ(world.playerShip->legStart, &Node("mid"));
    EXPECT_EQ(simulator.GetFadeAlpha(), 1.0f) << "black as arriving starts";
    // A copy, not a reference, because the next Update shortens the offset and the two are
    // compared.
    const fpVector2 offset = world.playerShip->visualOffset;
    simulator.Update(kStep);
    EXPECT_GT(offset.Length(), world.playerShip->visualOffset.Length()) << "the ship flies back in";
    EXPECT_GT(offset.Length(), 700.0f);

    RunUntilStateLeaves(2);
    EXPECT_EQ(world.transitionState, 0);
    EXPECT_EQ(simulator.GetPendingExit(), -1);
    EXPECT_EQ(simulator.GetFadeAlpha(), 0.0f);
    // The offset is checked after one more update, once the arrival is over, and must then be
    // exactly zero.
    simulator.Update(kStep);
    EXPECT_EQ(world.playerShip->visualOffset, fpVector2());
}

TEST_F(SpaceTerritoryTest, TheResetExitClosesTheMapAndAsksForANewCampaign)
{
    int accepted = 0;
    int closed = 0;
    EventConnection accept = session.newGamePlusAccepted.Connect([&] { ++accepted; });
    EventConnection close = session.mapClosed.Connect([&] { ++closed; });
    // Answer 0 declines and 1 accepts. Both rounds run against the same counters, so the totals at
    // the end cover the two together.
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        session.mapOpen = true;
        simulator.EnterTerritory("two", 3);
        simulator.Update(kStep);
        simulator.InteractWithNode(Node("reset"));
        // The update carries out the exit in one go: the map closes, no fade state begins and the
        // pending exit is cleared whatever the player will answer.
        simulator.Update(kStep);
        EXPECT_FALSE(session.mapOpen);
        EXPECT_EQ(world.transitionState, 0);
        EXPECT_EQ(simulator.GetPendingExit(), -1);
        ASSERT_EQ(popups.GetPopups().size(), 1u);
        auto popup = std::dynamic_pointer_cast<BasicPopup>(popups.GetPopups().front());
        ASSERT_NE(popup, nullptr);
        // Read before a button is chosen; the popup holds -1 until then.
        EXPECT_EQ(popup->value, -1.0f);
        popup->Choose(answer == 1 ? 1 : 0);
        // Taken out by hand so that the second round again finds exactly one popup in the queue.
        popups.RemovePopup(popup);
    }
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(accepted, 1) << "only the yes button accepts";
}

} // namespace space_territory_test
} // namespace qrn
