// Node states the campaign decides: quest replacements and locks, reputation gates and the tour
// they start, quest markers, and what an interaction with a node does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Rules/QuestAvailability.h"
#include "tests/Game/Space/SpaceSimulatorFixture.h"

namespace qrn {
namespace space_node_states_test {

using test::ClearTable;
using test::Element;
using test::LoadElements;
using test::SpaceEdge;
using test::SpaceGraphFile;
using test::SpaceNode;

// Builds the extra node XML that turns a node into a gate with this requirement.
std::string Gate(int reputation)
{
    return "<RequiredReputation>" + std::to_string(reputation) + "</RequiredReputation>";
}

class SpaceNodeStatesTest : public test::SpaceSimulatorFixture
{
protected:
    SpaceNodeStatesTest()
    {
        // This name is the key under which opened gates are stored, and the territory tests below
        // define their exits for it.
        session.persistent->CurrentTerritory = "reach";
        // hub - gate_a - beyond, hub - gate_b, hub - bar, hub - job (a main mission worth 3 + 1 loot).
        LoadGraph(
            {SpaceGraphFile(SpaceNode(1, "hub", 0, 0) + SpaceNode(2, "gate_a", 100, 0, "", Gate(10)) +
                                SpaceNode(3, "beyond", 200, 0) + SpaceNode(4, "gate_b", 0, 100, "", Gate(4)) +
                                SpaceNode(5, "bar", -100, 0, "side_bar") + SpaceNode(6, "job", 0, -100, "main_mission"),
                            SpaceEdge(1, 2) + SpaceEdge(2, 3) + SpaceEdge(1, 4) + SpaceEdge(1, 5) + SpaceEdge(1, 6))});
    }

    // Sets the flag on the campaign's quest state and nothing more, so a test has to refresh the
    // nodes afterwards to see the effect. A failed assertion leaves only this helper, not the
    // calling test.
    void CompleteQuest(const char* name)
    {
        QuestStatePtr state = QuestLog::Find(session.persistent->Quests, mapped_const_string_ref::Intern(name));
        ASSERT_NE(state, nullptr) << name;
        state->Completed = true;
    }
};

// Tries 9 and 10 against a requirement of 10, so the requirement itself is enough. Both passes
// share one fixture, which is why each starts by resetting the world, the sounds, the stored gates
// and the gate flag.
TEST_F(SpaceNodeStatesTest, AGateOpensOnlyOnceTheReputationReachesItsRequirement)
{
    struct Case
    {
        int reputation;
        bool opens;
    };
    for (const Case& c : {Case{9, false}, Case{10, true}}) {
        SCOPED_TRACE(c.reputation);
        world.Clear();
        session.soundRequests.clear();
        session.persistent->UnlockedGates.clear();
        // Closed again before the ship is placed, because placing it marks what is reachable and
        // an open gate would let the marking through to beyond.
        Node("gate_a").gate = true;
        PlaceShipAt("hub");
        ASSERT_TRUE(Node("gate_a").reachable);
        EXPECT_FALSE(Node("beyond").reachable) << "a closed gate stops the flood";
        // Set after the ship is placed, so that this is the value the interaction compares with
        // the requirement.
        session.territoryReputation = c.reputation;
        status.effects.clear();
        // A new update clears the per-update interaction flag.
        session.mapOpen = true;
        simulator.Update(0.0f);
        session.mapOpen = false;
        simulator.InteractWithNode(Node("gate_a"));
        EXPECT_EQ(Node("gate_a").gate, !c.opens);
        EXPECT_EQ(SoundsNamed("interaction_fail"), c.opens ? 0 : 1);
        EXPECT_EQ(SoundsNamed("show_pointer"), c.opens ? 1 : 0);
        EXPECT_EQ(status.effects, c.opens ? std::vector<std::string>{"rep_unlock"} : std::vector<std::string>{});
        EXPECT_EQ(Node("beyond").reachable, c.opens);
        // A gate that stayed closed has no entry, and indexing then gives an empty list, so one
        // comparison serves both passes. An opened gate is stored by its node id, here 2.
        const auto& opened = session.persistent->UnlockedGates["reach"];
        EXPECT_EQ(opened, c.opens ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_EQ(session.pendingEncounter, nullptr);
    }
}

// A stored id opens its gate without the reputation it asks for. Id 4 is gate_b, but it is stored
// under another territory's name, so that gate remains closed.
TEST_F(SpaceNodeStatesTest, AnOpenedGateStaysOpenAcrossRecounts)
{
    session.persistent->UnlockedGates["reach"] = {2};
    session.persistent->UnlockedGates["elsewhere"] = {4};
    PlaceShipAt("hub");
    simulator.GetController().RecountReputation(false, true);
    EXPECT_FALSE(Node("gate_a").gate);
    EXPECT_TRUE(Node("gate_b").gate) << "gates opened in another territory do not count here";
}

// Traces one recount that passes both requirements, 10 for gate_a and 4 for gate_b. The tour
// starts at the ship's own position and then visits the gates by node order, not by the size of
// their requirements.
TEST_F(SpaceNodeStatesTest, TwoGatesOpenedByOneRecountAreToured_ShipFirstThenBothInNodeOrder)
{
    ClearTable<MissionObjectiveDefinition>();
    LoadElements<MissionObjectiveDefinition>(Element<MissionObjectiveDefinition>("win", "<Reputation>5</Reputation>"));
    ClearTable<EncounterDefinition>();
    LoadElements<EncounterDefinition>(
        Element<EncounterDefinition>("main_mission", "<MissionType>tolva</MissionType>"
                                                     "<MissionObjectives><Group><Objective Name=\"win\"/>"
                                                     "<Objective Name=\"win\"/></Group></MissionObjectives>"
                                                     "<MasterLoot><Loot>crate</Loot></MasterLoot>") +
        Element<EncounterDefinition>("side_bar", "<MissionType>bar</MissionType>"));
    SpaceActor& ship = PlaceShipAt("hub");
    // Moved away from hub so that the first tour point can be told apart from the node's position.
    ship.position = fpVector2(7.0f, 8.0f);
    EXPECT_EQ(session.territoryReputation, 0);
    EXPECT_EQ(session.territoryReputationMax, 11) << "two objectives of 5 and one master loot";
    EXPECT_EQ(session.persistent->Encounters["main_mission"].ReputationAvailable, 11);
    EXPECT_TRUE(world.tourPoints.empty());

    // Stands in for a played mission. 10 of the 11 available points is exactly what gate_a needs
    // and more than gate_b needs.
    session.persistent->Encounters["main_mission"].ReputationEarned = 10;
    simulator.GetController().RecountReputation(false, true);
    ASSERT_EQ(world.tourPoints.size(), 3u);
    EXPECT_EQ(world.tourPoints[0], fpVector2(7.0f, 8.0f));
    EXPECT_EQ(world.tourPoints[1], Node("gate_a").position);
    EXPECT_EQ(world.tourPoints[2], Node("gate_b").position);
    EXPECT_TRUE(world.holdInteraction);
    EXPECT_EQ(session.territoryReputation, 10);

    // Emptied by hand so that points added by the second recount would be seen. The sum is still
    // 10, so it adds none.
    world.tourPoints.clear();
    simulator.GetController().RecountReputation(false, true);
    EXPECT_TRUE(world.tourPoints.empty()) << "an unchanged sum shows nothing again";
    // The table is global rather than part of the fixture, so the objective is removed before
    // another test counts reputation.
    ClearTable<MissionObjectiveDefinition>();
}

// The earned 10 would satisfy both gates, but a recount raised by this event leaves the stored sum
// at 0 and starts no tour. A later gate check can therefore still notice the change.
TEST_F(SpaceNodeStatesTest, AProgressChangeRecountsWithoutTouringTheGates)
{
    PlaceShipAt("hub");
    session.persistent->Encounters["main_mission"].ReputationEarned = 10;
    session.progressChanged.Raise(false);
    EXPECT_TRUE(world.tourPoints.empty());
    EXPECT_EQ(session.territoryReputation, 0) << "the gate check stores the sums";
}

// A replacement applies once its quest is completed, and the walk goes on from the new encounter
// until no replacement applies. The chain A, B, C needs a different quest for each step, while the
// loop X, Y, Z needs qa alone and would not end without the limit.
TEST_F(SpaceNodeStatesTest, AReplacementChainShowsItsLastEncounterAndALoopStopsAfterTenSteps)
{
    ClearTable<EncounterDefinition>();
    LoadElements<EncounterDefinition>(
        Element<EncounterDefinition>("A", "<QuestReplacement Encounter=\"B\">qa</QuestReplacement>") +
        Element<EncounterDefinition>("B", "<QuestReplacement Encounter=\"C\">qb</QuestReplacement>") +
        Element<EncounterDefinition>("C", "") +
        Element<EncounterDefinition>("X", "<QuestReplacement Encounter=\"Y\">qa</QuestReplacement>") +
        Element<EncounterDefinition>("Y", "<QuestReplacement Encounter=\"Z\">qa</QuestReplacement>") +
        Element<EncounterDefinition>("Z", "<QuestReplacement Encounter=\"X\">qa</QuestReplacement>"));
    ClearTable<QuestDefinition>();
    LoadElements<QuestDefinition>(Element<QuestDefinition>("qa", "") + Element<QuestDefinition>("qb", ""));
    // Comes after the quests are loaded, so that the new campaign has states for qa and qb and
    // CompleteQuest can find them.
    NewCampaign();
    LoadGraph({SpaceGraphFile(SpaceNode(1, "chain", 0, 0, "A") + SpaceNode(2, "loop", 10, 0, "X"), "")});

    simulator.GetController().RefreshNodes();
    EXPECT_EQ(Node("chain").encounter, "A");
    EXPECT_EQ(Node("loop").encounter, "X");
    // Opens the first link only: A becomes B, and B waits for qb.
    CompleteQuest("qa");
    simulator.GetController().RefreshNodes();
    EXPECT_EQ(Node("chain").encounter, "B");
    // X -> Y -> Z -> X ...: the tenth step ends on Y (nine would give X, eleven Z).
    EXPECT_EQ(Node("loop").encounter, "Y");
    CompleteQuest("qb");
    simulator.GetController().RefreshNodes();
    EXPECT_EQ(Node("chain").encounter, "C");
    // The file's encounter is kept beside the shown one, and each refresh walks from it again. Had
    // the loop continued from Y, ten more steps would have ended on Z.
    EXPECT_EQ(Node("chain").baseEncounter, "A");
    EXPECT_EQ(Node("loop").encounter, "Y") << "each refresh starts from the file's encounter";
}

// Covers the two ways a quest is held back, waiting for another quest and being locked by hand. A
// single available quest is enough to keep its node open, whatever state the node's other quests
// are in.
TEST_F(SpaceNodeStatesTest, ANodeIsQuestLockedOnlyWhileNoneOfItsQuestsIsOpen)
{
    ClearTable<QuestDefinition>();
    LoadElements<QuestDefinition>(
        Element<QuestDefinition>("first", "<Encounter>second_place</Encounter><UnlockedBy>later</UnlockedBy>") +
        Element<QuestDefinition>("held", "<Encounter>second_place</Encounter><ActiveLocked>1</ActiveLocked>") +
        Element<QuestDefinition>("dock_held", "<Encounter>dock</Encounter><ActiveLocked>1</ActiveLocked>") +
        Element<QuestDefinition>("open", "<Encounter>dock</Encounter>") +
        Element<QuestDefinition>("later", "<Encounter>elsewhere</Encounter>") +
        Element<QuestDefinition>("plain_held", "<Encounter>far</Encounter><UnlockedBy>later</UnlockedBy>"));
    NewCampaign();
    // "second_mission" shares the location "second_place"; "dock" and "far" are matched by node name.
    LoadGraph({SpaceGraphFile(SpaceNode(1, "held_node", 0, 0, "second_mission") + SpaceNode(2, "dock", 10, 0) +
                                  SpaceNode(3, "far", 20, 0) + SpaceNode(4, "free", 30, 0),
                              "")});
    simulator.GetController().RefreshNodes();
    EXPECT_TRUE(Node("held_node").questLocked) << "one quest waits for another, the other is locked by hand";
    EXPECT_FALSE(Node("dock").questLocked) << "a locked quest and an available one: not locked";
    EXPECT_TRUE(Node("far").questLocked);
    EXPECT_FALSE(Node("free").questLocked) << "no quest holds it";

    // Frees first and plain_held, which were waiting for this quest. The quest named held is still
    // locked by hand, but held_node opens because one of its two quests is now available.
    CompleteQuest("later");
    simulator.GetController().RefreshNodes();
    EXPECT_FALSE(Node("held_node").questLocked);
    EXPECT_FALSE(Node("far").questLocked);
}

// The first interaction in an update uses up that update's turn, whether it comes from the map or
// from the overlay's button. The next Update gives a new one.
TEST_F(SpaceNodeStatesTest, TwoInteractionsInOneUpdateActOnce)
{
    PlaceShipAt("job");
    session.mapOpen = true;
    simulator.Update(0.0f);
    simulator.InteractWithNode(Node("job"));
    ASSERT_NE(session.pendingEncounter, nullptr);
    // Emptied by hand, so that a second request in the same update would show up as a new
    // encounter.
    session.pendingEncounter.reset();
    simulator.OnInteractRequested();
    EXPECT_EQ(session.pendingEncounter, nullptr) << "the overlay's button in the same update";
    simulator.Update(1.0f / 60.0f);
    // Names no node: it acts on the one where the ship is, which is job.
    simulator.OnInteractRequested();
    ASSERT_NE(session.pendingEncounter, nullptr) << "the next update acts again";
    EXPECT_EQ(session.pendingEncounter->EncounterName, "main_mission");
    EXPECT_EQ(session.pendingEncounter->NodeName, "job");
    EXPECT_FALSE(session.pendingEncounter->Restart);
    EXPECT_FALSE(session.pendingEncounter->Offered);
}

// The first pass holds interaction, the second leaves one tour point waiting. Either is enough to
// refuse.
TEST_F(SpaceNodeStatesTest, NoInteractionWhileHeldOrTouring)
{
    PlaceShipAt("job");
    session.mapOpen = true;
    for (int c = 0; c < 2; ++c) {
        // Runs before the hold or the tour point is set. It renews the update's interaction, so
        // the refusal cannot come from an interaction already used up.
        simulator.Update(0.0f);
        world.holdInteraction = c == 0;
        world.tourPoints.assign(c == 1 ? 1 : 0, fpVector2());
        simulator.InteractWithNode(Node("job"));
        EXPECT_EQ(session.pendingEncounter, nullptr) << c;
    }
}

// The exit from beyond leads to a territory and is announced by node name. The one from bar resets
// progress and is taken without an announcement. Both are stored as the pending exit.
TEST_F(SpaceNodeStatesTest, AnExitIsTakenNextUpdateAndOnlyAnOrdinaryOneIsAnnounced)
{
    ClearTable<TerritoryDefinition>();
    LoadElements<TerritoryDefinition>(Element<TerritoryDefinition>(
        "reach", "<Map>reach</Map><ExitDestinations>"
                 "<ExitDestination><FromNode>beyond</FromNode><ToTerritory>far</ToTerritory></ExitDestination>"
                 "<ExitDestination><FromNode>bar</FromNode><ResetProgress>1</ResetProgress></ExitDestination>"
                 "</ExitDestinations>"));
    session.spaceMap.BuildExits(TableOf<TerritoryDefinition>().Get("reach").ExitDestinations);
    std::vector<std::string> announced;
    // Declared after the list it writes to, so the connection is destroyed before the list is.
    EventConnection heard = session.exitNodeActivated.Connect([&](const std::string& n) { announced.push_back(n); });
    PlaceShipAt("hub");
    simulator.InteractWithNode(Node("beyond"));
    EXPECT_EQ(simulator.GetPendingExit(), Node("beyond").id);
    session.mapOpen = true;
    // Without this update the second interaction would be ignored, as two in one update act once.
    simulator.Update(0.0f);
    simulator.InteractWithNode(Node("bar"));
    EXPECT_EQ(simulator.GetPendingExit(), Node("bar").id);
    EXPECT_EQ(announced, std::vector<std::string>{"beyond"});
    EXPECT_EQ(session.pendingEncounter, nullptr) << "an exit node's encounter is not requested";
}

// One quest has its node on this map, while the other belongs to the territory far and is shown at
// the exit leading there. Pointers appear for both at once, but their tours run one after the
// other.
TEST_F(SpaceNodeStatesTest, AnAvailableQuestPointsAtItsNodeAndToursThereOnce)
{
    ClearTable<QuestDefinition>();
    LoadElements<QuestDefinition>(
        Element<QuestDefinition>("go_job", "<Encounter>main_mission</Encounter><Pointer>arrow</Pointer>"
                                           "<MapConversation>hello</MapConversation>") +
        Element<QuestDefinition>("go_far", "<Encounter>nowhere</Encounter><Territory>far</Territory>"
                                           "<Pointer>arrow</Pointer>"));
    NewCampaign();
    ClearTable<TerritoryDefinition>();
    // The exit to far is listed second, so a lookup that merely took the first exit would point at
    // bar and fail the check on the pointer's position.
    LoadElements<TerritoryDefinition>(Element<TerritoryDefinition>(
        "reach", "<Map>reach</Map><ExitDestinations>"
                 "<ExitDestination><FromNode>bar</FromNode><ToTerritory>near</ToTerritory></ExitDestination>"
                 "<ExitDestination><FromNode>beyond</FromNode><ToTerritory>far</ToTerritory></ExitDestination>"
                 "</ExitDestinations>"));
    session.spaceMap.BuildExits(TableOf<TerritoryDefinition>().Get("reach").ExitDestinations);
    PlaceShipAt("hub");
    simulator.GetController().UpdateQuestMarkers();
    // Sorted because the order in which quests are handled is not part of what is tested.
    std::sort(status.pointers.begin(), status.pointers.end());
    EXPECT_EQ(status.pointers, (std::vector<std::string>{"arrow go_far 200 0", "arrow go_job 0 -100"}))
        << "another territory's quest points at the exit leading there";
    EXPECT_TRUE(Node("job").questPointer);
    EXPECT_TRUE(Node("beyond").questPointer);
    // Only the first quest presented tours; the other waits for an empty tour.
    ASSERT_EQ(world.tourPoints.size(), 2u);
    EXPECT_TRUE(world.holdInteraction);
    // Counts the presented quests rather than naming one, so either may go first.
    int presented = 0;
    for (const char* name : {"go_job", "go_far"})
        presented +=
            QuestLog::Find(session.persistent->Quests, mapped_const_string_ref::Intern(name))->PresentationState ==
            QuestPresentation::Presented;
    EXPECT_EQ(presented, 1);

    // Clearing the points stands for a finished tour and lets the waiting quest have its turn.
    world.tourPoints.clear();
    simulator.GetController().UpdateQuestMarkers();
    EXPECT_EQ(world.tourPoints.size(), 2u) << "the second quest's tour";
    // Checked after both tours, because the conversation belongs to go_job and the test does not
    // fix which quest is presented first.
    EXPECT_EQ(session.persistent->PendingConversation, "hello");
    world.tourPoints.clear();
    simulator.GetController().UpdateQuestMarkers();
    EXPECT_TRUE(world.tourPoints.empty()) << "each quest tours once";

    world.transitionState = 1;
    status.pointers.clear();
    simulator.GetController().UpdateQuestMarkers();
    EXPECT_TRUE(status.pointers.empty()) << "nothing while leaving the territory";
}

// No exit leads to third, so the first listed one, at bar, is used. Finding a node by encounter
// has its own fallback: side_bar matches an encounter, hub matches a node name, and a name that
// fits neither gives null.
TEST_F(SpaceNodeStatesTest, AQuestForAnotherTerritoryWithoutAnExitThereTakesTheFirstExit)
{
    ClearTable<TerritoryDefinition>();
    LoadElements<TerritoryDefinition>(Element<TerritoryDefinition>(
        "reach", "<Map>reach</Map><ExitDestinations>"
                 "<ExitDestination><FromNode>bar</FromNode><ToTerritory>near</ToTerritory></ExitDestination>"
                 "<ExitDestination><FromNode>beyond</FromNode><ToTerritory>far</ToTerritory></ExitDestination>"
                 "</ExitDestinations>"));
    session.spaceMap.BuildExits(TableOf<TerritoryDefinition>().Get("reach").ExitDestinations);
    EXPECT_EQ(session.spaceMap.FindExitNodeTo("third"), &Node("bar"));
    EXPECT_EQ(simulator.GetController().FindNodeByEncounter("second_place"), nullptr);
    EXPECT_EQ(simulator.GetController().FindNodeByEncounter("side_bar"), &Node("bar"));
    EXPECT_EQ(simulator.GetController().FindNodeByEncounter("hub"), &Node("hub"));
}

// The direction has length 1 and points from the node to the other end of its first edge. For hub
// that is gate_a, 100 to the right. For gate_b, the second end of its edge, it is hub, which gives
// (0, -1).
TEST_F(SpaceNodeStatesTest, TheExitDirectionFollowsTheFirstEdge)
{
    EXPECT_EQ(simulator.GetController().GetExitDirection(&Node("hub")), fpVector2(1.0f, 0.0f));
    EXPECT_EQ(simulator.GetController().GetExitDirection(&Node("gate_b")), fpVector2(0.0f, -1.0f));
    LoadGraph({SpaceGraphFile(SpaceNode(1, "alone", 5, 5), "")});
    // Without an edge there is no direction to follow, so the result is the zero vector, the same
    // as for a null node.
    EXPECT_EQ(simulator.GetController().GetExitDirection(&Node("alone")), fpVector2());
    EXPECT_EQ(simulator.GetController().GetExitDirection(nullptr), fpVector2());
}

} // namespace space_node_states_test
} // namespace qrn
