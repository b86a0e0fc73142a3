// The script member's callbacks against a recording battle: what each asks the battle to do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/Script/ScriptSimulator.h"
#include "tests/Game/Script/Simulator/RecordingScriptBattle.h"

namespace qrn::test {
namespace {

using Lines = std::vector<std::string>;

// Each test gets a fresh battle and simulator. The battle is declared first because the simulator
// is built on a reference to it.
struct CallbackFixture : ::testing::Test
{
    RecordingScriptBattle battle;
    ScriptSimulator simulator{battle};
};

TEST_F(CallbackFixture, ActivateForcesTheTargetAndAMissingTargetIsSkipped)
{
    ScriptNodeActivate node;
    node.target = Entity::ID(7);
    EXPECT_TRUE(simulator.NodeActivate(node));
    // A default ID stands for a target that was never bound. The call still answers true, so the
    // script moves on, and the single log line below comes from the first call.
    node.target = {};
    EXPECT_TRUE(simulator.NodeActivate(node));
    EXPECT_EQ(battle.log, Lines({"ForceActivate 7"}));
}

// The expected points follow from tiles 120 wide and 60 high. Tile (3, 2) has its corner at
// (360,120) and its bottom middle at (360 + 60, 120 + 60) = (420,180).
TEST_F(CallbackFixture, SpawnPlacesEachKindAtItsPointOfTheNodeTile)
{
    struct Case
    {
        ScriptSpawnKind kind;
        bool alert;
        // The order of the lines counts: an actor is placed on its node and given its alert state
        // before it joins the turn order.
        Lines expected;
    };
    // Tile (3, 2): object at the bottom middle, actor at the corner, effect at the shape itself.
    const Case cases[] = {
        {ScriptSpawnKind::GameObject, true, {"SpawnGameObject thing (420,180)"}},
        {ScriptSpawnKind::Actor,
         false,
         {"SpawnActor thing (360,120)", "PlaceOnNode 44 (360,120)", "SetAlert 44 0", "AddToTurnOrder 44"}},
        {ScriptSpawnKind::Effect, true, {"SpawnEffect thing (365,130)"}},
        {ScriptSpawnKind::None, true, {}},
    };
    for (const Case& c : cases) {
        // A battle per case keeps the log of one kind out of the next comparison.
        RecordingScriptBattle fake;
        ScriptSimulator sim{fake};
        // The shape lies inside the tile but off its corner, so an effect placed at the shape can
        // be told from an actor placed at the corner.
        fake.shapes[9] = {365.0f, 130.0f};
        fake.spawnTile = iVector2{3, 2};
        fake.spawnKinds["thing"] = c.kind;
        // The battle answers this ID for the new unit, and the three calls after SpawnActor have
        // to carry it.
        fake.spawnedUnit = Entity::ID(44);
        ScriptNodeSpawn node;
        node.target = Entity::ID(9);
        node.type = "thing";
        node.alert = c.alert;
        EXPECT_TRUE(sim.NodeSpawn(node));
        EXPECT_EQ(fake.log, c.expected) << static_cast<int>(c.kind);
    }
}

TEST_F(CallbackFixture, SpawnWithoutShapeOrNodeSpawnsNothingAndIsTrue)
{
    // The type is known here, so an empty log can only come from the missing place and not from an
    // unknown type.
    battle.spawnKinds["thing"] = ScriptSpawnKind::GameObject;
    ScriptNodeSpawn node;
    node.type = "thing";
    node.target = Entity::ID(9);
    EXPECT_TRUE(simulator.NodeSpawn(node)); // no shape
    battle.shapes[9] = {0.0f, 0.0f};
    EXPECT_TRUE(simulator.NodeSpawn(node)); // no node under it
    EXPECT_TRUE(battle.log.empty());
}

TEST_F(CallbackFixture, SpeakTalksFromTheDefaultUnitAndWithoutOneDoesNothing)
{
    ScriptNodeSpeak node;
    node.text = "line_1";
    // There is no default actor yet: the line is dropped, but the answer is true so that the
    // script does not hang on it.
    EXPECT_TRUE(simulator.NodeSpeak(node));
    EXPECT_TRUE(battle.log.empty());

    PlainEntity actor(3);
    battle.spawnableDefaultActor = &actor;
    battle.positions[3] = {100.0f, 50.0f};
    // The box is relative to the position, and the text goes to the middle of its top edge: x =
    // 100 - 10 + 20 / 2 = 100 and y = 50 - 40 = 10.
    battle.boxes[3] = {-10.0f, -40.0f, 20.0f, 40.0f};
    EXPECT_TRUE(simulator.NodeSpeak(node));
    EXPECT_TRUE(simulator.NodeSpeak(node));
    // The actor is spawned for the first line spoken and used again for the second.
    EXPECT_EQ(battle.defaultActorSpawns, 1);
    EXPECT_EQ(battle.log, Lines({"SpawnWorldText speak_important (100,10) <line_1>",
                                 "SpawnWorldText speak_important (100,10) <line_1>"}));
}

// The first two calls each miss one of the two requirements, volume and name. They answer true
// without a sound, so only the third call reaches the log.
TEST_F(CallbackFixture, SoundQueuesOnlyANamedSoundAboveZeroVolume)
{
    battle.shapes[5] = {10.0f, 20.0f};
    ScriptNodeSound node;
    node.target = Entity::ID(5);
    node.sound = "bell";
    node.volume = 0.0f;
    EXPECT_TRUE(simulator.NodeSound(node));
    node.volume = 0.5f;
    node.sound.clear();
    EXPECT_TRUE(simulator.NodeSound(node));
    node.sound = "bell";
    EXPECT_TRUE(simulator.NodeSound(node));
    EXPECT_EQ(battle.log, Lines({"PlaySound bell (10,20) 0.5 1"}));
}

// Each call advances the node by at most one state, and it answers true only in the call that
// reaches Finished. The battle's camera step is set by hand between the calls to stand for passing
// time.
TEST_F(CallbackFixture, CameraTargetPostsTheMoveThenTheReturnAndFinishes)
{
    battle.shapes[2] = {300.0f, 60.0f};
    // This focus point is where the camera has to return to, which is why the second PostCamera
    // line reads (5,6).
    battle.focusPoint = fpVector2{5.0f, 6.0f};
    ScriptNodeCameraTarget node;
    node.SetName("look");
    node.target = Entity::ID(2);
    node.waitTime = 1.0f;

    EXPECT_FALSE(simulator.NodeCameraTarget(node));
    EXPECT_EQ(node.state, CameraTargetState::MovingToTarget);
    // Still moving or lingering under the wait time.
    battle.cameraStep = ScriptCameraStep{0.5f, 1.0f, 1.0f, {0.0f, 0.0f}};
    EXPECT_FALSE(simulator.NodeCameraTarget(node));
    // The linger of 1.5 now exceeds the wait time of 1.0, while the 0.5 before did not. The node
    // posts the return move and still answers false, because that move has yet to end.
    battle.cameraStep->linger = 1.5f;
    EXPECT_FALSE(simulator.NodeCameraTarget(node));
    EXPECT_EQ(node.state, CameraTargetState::Returning);
    // A linger of 0.1 is enough here although the wait time is 1.0: the wait applies at the target
    // and not to the return.
    battle.cameraStep = ScriptCameraStep{0.1f, 1.0f, 1.0f, {0.0f, 0.0f}};
    EXPECT_TRUE(simulator.NodeCameraTarget(node));
    EXPECT_EQ(node.state, CameraTargetState::Finished);
    // The return is posted before either step is marked done, so this order must survive changes
    // to the node.
    EXPECT_EQ(battle.log, Lines({"PostCamera (300,60) 1 look", "PostCamera (5,6) 1 return", "MarkFrontStepDone",
                                 "MarkFrontStepDone"}));
}

TEST_F(CallbackFixture, CameraTargetWithoutReturnKeepsTheCameraAndFinishesAtOnce)
{
    battle.shapes[2] = {300.0f, 60.0f};
    ScriptNodeCameraTarget node;
    node.target = Entity::ID(2);
    node.returnAfter = false;
    // Starting in this state skips the posting of the first move, so the log holds only what the
    // end of the move adds.
    node.state = CameraTargetState::MovingToTarget;
    battle.cameraStep = ScriptCameraStep{2.0f, 1.0f, 1.0f, {0.0f, 0.0f}};
    EXPECT_TRUE(simulator.NodeCameraTarget(node));
    EXPECT_EQ(node.state, CameraTargetState::Finished);
    // Without a return there is no second PostCamera, and the one step is marked done once. The
    // battle is told to keep the camera where it is.
    EXPECT_EQ(battle.log, Lines({"SetKeepCamera", "MarkFrontStepDone"}));
}

TEST_F(CallbackFixture, CameraShakeDuringALongerShakeRaisesTheStrengthOnly)
{
    // The running shake has 4 of its 5 seconds left at strength 3. The node's 2 seconds would end
    // sooner, so easing and times stay and only the strength rises to 10.
    battle.shake = {EasingType::SmoothStep, 5.0f, 4.0f, 3.0f};
    ScriptNodeCameraShake node;
    node.strength = 10.0f;
    node.duration = 2.0f;
    EXPECT_FALSE(simulator.NodeCameraShake(node));
    EXPECT_EQ(battle.shake.easing, EasingType::SmoothStep);
    EXPECT_EQ(battle.shake.totalTime, 5.0f);
    EXPECT_EQ(battle.shake.timeLeft, 4.0f);
    EXPECT_EQ(battle.shake.strength, 10.0f);
    // The node counts its own duration apart from the battle's shake, so it can finish after 2
    // seconds while the shake runs on.
    EXPECT_EQ(node.remainingTime, 2.0f);

    // A shorter running shake is replaced.
    ScriptNodeCameraShake second;
    second.duration = 6.0f;
    second.strength = 1.0f;
    EXPECT_FALSE(simulator.NodeCameraShake(second));
    EXPECT_EQ(battle.shake.totalTime, 6.0f);
    // Replacing takes the new strength even when it is lower: it drops from 10 to 1, unlike the
    // raise above.
    EXPECT_EQ(battle.shake.strength, 1.0f);
    EXPECT_EQ(battle.shake.easing, second.interpolation);
}

// The flag is set in all three calls, whoever owns the active unit. The refresh needs a unit of
// the player, and the deselection also needs suppress to be on, so the calls log three, two and
// one lines.
TEST_F(CallbackFixture, SuppressActionDeselectsTheCurrentActionOfThePlayersUnit)
{
    battle.activeUnitPlayers = true;
    battle.currentAction = "shoot";
    ScriptNodeSuppressAction node;
    node.action = "shoot";
    node.suppress = true;
    EXPECT_TRUE(simulator.NodeSuppressAction(node));
    node.suppress = false;
    EXPECT_TRUE(simulator.NodeSuppressAction(node));
    battle.activeUnitPlayers = false;
    EXPECT_TRUE(simulator.NodeSuppressAction(node));
    EXPECT_EQ(battle.log,
              Lines({"SetActionSuppressed shoot 1", "DeselectActiveUnitAction", "RefreshActiveUnitActionFlags",
                     "SetActionSuppressed shoot 0", "RefreshActiveUnitActionFlags", "SetActionSuppressed shoot 0"}));
}

TEST_F(CallbackFixture, ShowCardFreezesWhileOpenAndLiftsTheFreezeWhenClosed)
{
    ScriptNodeShowCard node;
    node.card = "intro";
    // The card is not open yet when this call returns. Answering false here shows that a card just
    // asked for is not mistaken for one already closed.
    EXPECT_FALSE(simulator.NodeShowCard(node));
    battle.cardOpen = true;
    EXPECT_FALSE(simulator.NodeShowCard(node));
    battle.cardOpen = false;
    EXPECT_TRUE(simulator.NodeShowCard(node));
    // Clearing the flag lets a later run of the same node open its card again.
    EXPECT_FALSE(node.showing);
    EXPECT_EQ(battle.log, Lines({"OpenCard intro", "SetScriptFreezeMode 2", "SetScriptFreezeMode 0"}));
}

TEST_F(CallbackFixture, ForceMoveSetsTheTileThenPointsAtItUntilReached)
{
    // The shape falls in tile (2, 2), as 250 / 120 and 130 / 60 both round down to 2. The pointer
    // and hint go to the middle of that tile: (240 + 60, 120 + 30) = (300,150).
    battle.shapes[4] = {250.0f, 130.0f};
    ScriptNodeForceMove node;
    node.target = Entity::ID(4);
    node.tutorial = "go";
    node.state = ForceMoveState::Requested;
    EXPECT_FALSE(simulator.NodeForceMove(node));
    EXPECT_FALSE(simulator.NodeForceMove(node));
    battle.forcedMovePending = false;
    EXPECT_TRUE(simulator.NodeForceMove(node));
    // Once the move is done, a further call answers false and logs nothing until the node is
    // requested again.
    EXPECT_FALSE(simulator.NodeForceMove(node));
    EXPECT_EQ(battle.log, Lines({"SetForcedMoveTile 2 2", "ShowPointer forceMove (300,150) default",
                                 "ShowForceMoveHint go (300,150)"}));
}

TEST_F(CallbackFixture, CrewRecruitsOnlyUnitsNotYetThePlayers)
{
    // The value tells whether the unit is already the player's. IDs 0 and 3 have no entry at all,
    // so unit 2 is the only one to recruit.
    battle.units[1] = true;
    battle.units[2] = false;
    for (std::uint32_t id : {0u, 1u, 2u, 3u}) {
        ScriptNodeCrew node;
        node.target = Entity::ID(id);
        EXPECT_TRUE(simulator.NodeCrew(node));
    }
    EXPECT_EQ(battle.log, Lines({"Recruit 2", "AddToTurnOrder 2"}));
}

TEST_F(CallbackFixture, ConversationWaitsForTheQueueThenRunsUntilItsStepEnds)
{
    ScriptNodeConversation node;
    node.conversationName = "talk";
    battle.unfinishedStep = true;
    EXPECT_FALSE(simulator.NodeConversation(node));
    // Another step is still unfinished, so the node notes that it waits and starts nothing.
    EXPECT_TRUE(node.waiting);
    battle.unfinishedStep = false;
    // This call starts the conversation. It is not active yet, and the false answer shows that the
    // node does not take this for its end.
    EXPECT_FALSE(simulator.NodeConversation(node));
    battle.conversationActive = true;
    EXPECT_FALSE(simulator.NodeConversation(node));
    battle.conversationActive = false;
    EXPECT_TRUE(simulator.NodeConversation(node));
    EXPECT_EQ(battle.log, Lines({"StartConversation talk"}));
}

TEST_F(CallbackFixture, OneCallActionsForwardTheirFieldsAndAnswerTrue)
{
    struct Case
    {
        const char* name;
        // The simulator comes in as an argument because each case runs against its own battle,
        // made in the loop below.
        std::function<bool(ScriptSimulator&)> run;
        Lines expected;
    };
    const Case cases[] = {
        {"Enable",
         [](ScriptSimulator& s) {
             ScriptNodeEnable n;
             n.target = Entity::ID(3);
             n.silent = true;
             return s.NodeEnable(n);
         },
         {"SetEnabled 3 1 1"}},
        {"Disable without target",
         [](ScriptSimulator& s) {
             // With no target the battle is not called, yet the answer is true as for the other
             // cases.
             ScriptNodeDisable n;
             return s.NodeDisable(n);
         },
         {}},
        {"Tutorial",
         [](ScriptSimulator& s) {
             ScriptNodeTutorial n;
             n.text = "t1";
             return s.NodeTutorial(n);
         },
         {"ShowTutorial t1", "ShowTutorialPopup t1"}},
        {"TutorialLocator without shape",
         [](ScriptSimulator& s) {
             ScriptNodeTutorialLocator n;
             n.tutorial = "t2";
             // No shape has ID 77, so the pointer is left out while the tutorial text is still
             // shown.
             n.target = Entity::ID(77);
             return s.NodeTutorialLocator(n);
         },
         {"ShowTutorial t2"}},
        {"ShowIndicator",
         [](ScriptSimulator& s) {
             ScriptNodeShowIndicator n;
             n.action = "fire";
             n.text = "hint";
             return s.NodeShowIndicator(n);
         },
         {"ShowButtonPrompt fire <hint>"}},
        {"ShowBanner with an empty header",
         [](ScriptSimulator& s) {
             // The header stays empty, which leaves the two spaces in a row in the expected line.
             ScriptNodeShowBanner n;
             n.banner = "big";
             n.text = "body";
             return s.NodeShowBanner(n);
         },
         {"ShowBanner big  <body>"}},
        {"SetAnimation empty",
         [](ScriptSimulator& s) {
             ScriptNodeSetAnimation n;
             n.target = Entity::ID(3);
             return s.NodeSetAnimation(n);
         },
         {}},
        {"FreezeInput active without camera",
         [](ScriptSimulator& s) {
             ScriptNodeFreezeInput n;
             n.active = true;
             n.freezeCamera = false;
             return s.NodeFreezeInput(n);
         },
         {"SetScriptFreezeMode 1"}},
        {"UnfreezeInput when not frozen",
         [](ScriptSimulator& s) {
             // The battle starts out not frozen, so no mode is sent.
             ScriptNodeUnfreezeInput n;
             return s.NodeUnfreezeInput(n);
         },
         {}},
        {"ObjectiveDone",
         [](ScriptSimulator& s) {
             ScriptNodeObjectiveDone n;
             n.text = "goal";
             return s.NodeObjectiveDone(n);
         },
         {"CompleteScriptObjective goal"}},
    };
    for (const Case& c : cases) {
        RecordingScriptBattle fake;
        ScriptSimulator sim{fake};
        EXPECT_TRUE(c.run(sim)) << c.name;
        EXPECT_EQ(fake.log, c.expected) << c.name;
    }
}

TEST_F(CallbackFixture, EndTurnWaitsForTheIdleSessionMode)
{
    ScriptNodeEndTurn node;
    battle.sessionIdle = false;
    EXPECT_TRUE(simulator.NodeEndTurn(node));
    // Only this call, made while the session is idle, adds an EndTurn line. The call before
    // answers true as well but logs nothing.
    battle.sessionIdle = true;
    EXPECT_TRUE(simulator.NodeEndTurn(node));
    EXPECT_EQ(battle.log, Lines({"EndTurn"}));
}

TEST_F(CallbackFixture, TargetLinkDrawsToTheTargetOrTheTextBesideTheNode)
{
    ScriptNodeSpawn node;
    node.SetRect({0.0f, 0.0f, 10.0f, 10.0f});
    simulator.DrawNodeSpawn(battle.draw, node);
    // Without a target the drawer writes its text and draws no line.
    EXPECT_EQ(battle.draw.GetTextCount(), 1u); // "No shape object"
    EXPECT_EQ(battle.draw.GetLineCount(), 0u);

    node.target = Entity::ID(5);
    battle.positions[5] = {100.0f, 100.0f};
    battle.boxes[5] = {0.0f, 0.0f, 20.0f, 20.0f};
    simulator.DrawNodeSpawn(battle.draw, node);
    // The draw list keeps what was added before, so the counts are totals: the one text is still
    // that of the first call.
    EXPECT_EQ(battle.draw.GetTextCount(), 1u);
    // One line for the link plus four for the sides of the box.
    EXPECT_EQ(battle.draw.GetLineCount(), 5u); // the link and the box

    // Without a text nothing is drawn for a missing target.
    ScriptNodeActivate activate;
    simulator.DrawNodeActivate(battle.draw, activate);
    EXPECT_EQ(battle.draw.GetTextCount(), 1u);
    EXPECT_EQ(battle.draw.GetLineCount(), 5u);
}

} // namespace
} // namespace qrn::test
