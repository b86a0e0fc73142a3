// The script callbacks in a running battle: each family reaches the battle member that does its
// work (turns, sequence queue, crew, interaction, HUD and tutorial stand-ins, camera posting, sound,
// music, input freeze, forced move, suppressed actions, the active unit).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/TutorialSimulator.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/Script/ScriptSimulator.h"
#include "Game/World/ShapeObject.h"
#include "tests/Game/Battle/ShowingUserInterface.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

// Each test fills a script node by hand, passes it to the matching ScriptSimulator callback and
// checks the returned bool together with the fields of the world, session, actor or screen that
// the call should have changed. For a node that takes time, false means it must be called again
// with the same node object, which keeps its progress in fields such as started or state, and true
// means it is finished; for a question, the bool is the answer. The tests play the part of the
// battle loop themselves: they mark steps done, clear the sequence queue and advance the camera
// between calls. Steps left in the queue can hold back a later node or show up in QueueKeys, so
// stages are separated by clearing it.
class ScriptBattleMembersTest : public TacticsBattle
{
protected:
    // The pointer is only handed on to the base, so whoever passes a user interface must keep it
    // alive for as long as the fixture.
    explicit ScriptBattleMembersTest(IUserInterface* userInterface = nullptr) : TacticsBattle(userInterface) {}

    // GoogleTest calls this once per suite. ScriptBattleScreenTest inherits it and counts as a
    // suite of its own, so the registration runs again there when both suites run in one process.
    static void SetUpTestSuite() { RegisterSequenceTypes(); }

    ScriptSimulator& Scripts() { return simulator->GetScriptSimulator(); }

    // A registered point shape at the position.
    Entity::ID Shape(const fpVector2& position)
    {
        // The spawned shape is still pending at first. Nodes receive only its id, so the pending
        // entities are processed here, before a callback has to find the shape by that id.
        ShapeObject* shape = simulator->GetEntitySimulator().SpawnPointShape({0, 0}, position);
        simulator->GetEntitySimulator().ProcessPendingEntities();
        return shape->id;
    }

    // Lists the queue in order as key:label, with :done added for finished steps, so one
    // comparison checks kind, order and progress. A step without a label keeps its colon, as in
    // "alarm:", and a finished camera step labelled look gives "camera:look:done".
    std::vector<std::string> QueueKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& step : world.sequenceQueue)
            keys.push_back(step->key + ":" + step->label + (step->done ? ":done" : ""));
        return keys;
    }
};

TEST_F(ScriptBattleMembersTest, AlarmAndEndTurnReachTheTurnMember)
{
    ScriptNodeAlarm alarm;
    EXPECT_TRUE(Scripts().NodeAlarm(alarm));
    EXPECT_TRUE(world.sequenceQueue.empty()) << "no encounter, no alarm";
    world.encounter = std::make_shared<EncounterDefinition>();
    EXPECT_TRUE(Scripts().NodeAlarm(alarm));
    EXPECT_EQ(QueueKeys(), std::vector<std::string>{"alarm:"});
    // The flag is set by hand, as no step of the queue runs here. With the alarm already active
    // the node still reports true, but the queue stays at the one step posted before.
    world.alarmActive = true;
    EXPECT_TRUE(Scripts().NodeAlarm(alarm));
    EXPECT_EQ(world.sequenceQueue.size(), 1u);

    // The turn ends only in tactics: the faction index moves past the last faction.
    const struct
    {
        GameState mode;
        std::int32_t factionIndex;
    } cases[] = {{GameState::Roaming, 0}, {GameState::Tactics, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToNumber(c.mode));
        session.gameState = c.mode;
        world.factionIndex = 0;
        ScriptNodeEndTurn endTurn;
        // The node reports true in both modes, so only the faction index tells them apart: it
        // stays 0 when roaming and goes from 0 to 2 in tactics.
        EXPECT_TRUE(Scripts().NodeEndTurn(endTurn));
        EXPECT_EQ(world.factionIndex, c.factionIndex);
    }
}

TEST_F(ScriptBattleMembersTest, CrewRecruitsAStrangerAndAddsItToTheTurn)
{
    // Only a character with a persona joins the crew; the persona goes with the test.
    struct RaiderPersona
    {
        RaiderPersona() { Define<PersonaDefinition>("raider"); }
        // A destructor does the cleanup so that it also happens when an ASSERT leaves the test
        // early.
        ~RaiderPersona()
        {
            DefinitionTable<PersonaDefinition>& table = TableOf<PersonaDefinition>();
            table.Index.erase("raider");
            // This drops the newest definition, so no other persona may be defined after "raider"
            // while this object lives. The index entry has to go as well, or the name would still
            // lead to the removed slot.
            table.Definitions.pop_back();
        }
    } persona;
    Actor* raider = simulator->GetEntitySimulator().SpawnActorAt({60.0f, 30.0f}, "raider", false);
    ASSERT_NE(raider, nullptr);
    world.factionIndex = 0; // the player's faction has the turn
    ScriptNodeCrew crew;
    crew.target = raider->id;
    EXPECT_TRUE(Scripts().NodeCrew(crew));
    const auto id = static_cast<std::int32_t>(raider->id.value);
    EXPECT_EQ(world.crewIds, std::vector<std::int32_t>{id});
    EXPECT_EQ(raider->faction, kPlayerFaction);
    // The turn order must hold the id exactly once: 0 would leave the recruit without a turn, and
    // 2 would mean that it was added twice. The second call below checks the same count.
    EXPECT_EQ(std::count(world.turnOrder.begin(), world.turnOrder.end(), id), 1);

    // Already crew: nothing more, still true.
    EXPECT_TRUE(Scripts().NodeCrew(crew));
    EXPECT_EQ(std::count(world.turnOrder.begin(), world.turnOrder.end(), id), 1);

    ScriptNodeSkipIntro skip;
    skip.target = raider->id;
    EXPECT_TRUE(Scripts().NodeSkipIntro(skip));
    EXPECT_TRUE(raider->skipIntro);

    ScriptNodeHasRecruited recruited;
    recruited.crew = "piper";
    // The answer follows the persistent crew table, not the units in the battle: no "piper" is
    // ever spawned, and adding the name to the table is enough to turn false into true.
    EXPECT_FALSE(Scripts().NodeHasRecruited(recruited));
    session.persistent->Inventory.CrewTable.Add("piper");
    EXPECT_TRUE(Scripts().NodeHasRecruited(recruited));
}

TEST_F(ScriptBattleMembersTest, InteractionNodesChangeTheObjectAndReachTheInteractionMember)
{
    Actor& target = Spawn("crewman");
    ScriptNodeActivate activate;
    activate.target = target.id;
    EXPECT_TRUE(Scripts().NodeActivate(activate));
    EXPECT_EQ(target.interaction.useCount, 1);
    EXPECT_TRUE(target.interaction.Active);

    // Blocked: the use is counted, the state stays.
    ScriptNodeSetActivationBlock block;
    block.target = target.id;
    EXPECT_TRUE(Scripts().NodeSetActivationBlock(block));
    EXPECT_TRUE(target.interaction.flag);
    // Put back to false by hand, because the first activation left it true. Otherwise the check
    // below could not tell a blocked activation from one that switched the object on.
    target.interaction.Active = false;
    EXPECT_TRUE(Scripts().NodeActivate(activate));
    EXPECT_EQ(target.interaction.useCount, 2);
    EXPECT_FALSE(target.interaction.Active);

    ScriptNodeSetEnabled disable;
    disable.target = target.id;
    disable.silent = true;
    // Disabling and enabling share one node type. The callback that is called decides the
    // direction, so the same node object serves for both.
    EXPECT_TRUE(Scripts().NodeDisable(disable));
    EXPECT_FALSE(target.interaction.Enabled);
    EXPECT_TRUE(Scripts().NodeEnable(disable));
    EXPECT_TRUE(target.interaction.Enabled);

    // A missing target changes nothing and still reports true.
    activate.target = Entity::ID(9999);
    EXPECT_TRUE(Scripts().NodeActivate(activate));
    EXPECT_EQ(target.interaction.useCount, 2);
}

TEST_F(ScriptBattleMembersTest, ConversationStartsOnAnIdleQueueAndEndsWithItsStep)
{
    Define<ConversationDefinition>("briefing");
    ScriptNodeConversation node;
    node.conversationName = "briefing";
    // An unfinished wait step keeps the queue busy, so the conversation may not start yet: the
    // node only notes that it is waiting and asks to be called again.
    simulator->GetSequenceSimulator().PostWait(1.0f, Entity::ID(), "busy");
    EXPECT_FALSE(Scripts().NodeConversation(node));
    EXPECT_TRUE(node.waiting);
    world.sequenceQueue.clear();

    // False again, but for another reason: the conversation has now been posted and the node waits
    // for its step to end.
    EXPECT_FALSE(Scripts().NodeConversation(node));
    EXPECT_TRUE(node.started);
    const SequenceConversation* started = FindActiveConversation(world.sequenceQueue);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->name, "briefing");
    EXPECT_FALSE(Scripts().NodeConversation(node));
    // The queue was cleared before the start, so its front is the conversation step. Marking it
    // done stands for the player finishing the conversation; the next call then reports true and
    // resets started.
    world.sequenceQueue.front()->done = true;
    EXPECT_TRUE(Scripts().NodeConversation(node));
    EXPECT_FALSE(node.started);
    ClearTable<ConversationDefinition>();
}

// Owned ahead of the battle, which keeps a pointer to it.
struct ScreenHolder
{
    ShowingUserInterface screen;
};

// The battle with a user interface that keeps what it shows.
class ScriptBattleScreenTest : private ScreenHolder, public ScriptBattleMembersTest
{
protected:
    // Bases are built in the order they are listed and destroyed in reverse, so the screen exists
    // before the battle takes its address and outlives it. As an ordinary member it would be built
    // after the battle and destroyed before it.
    ScriptBattleScreenTest() : ScriptBattleMembersTest(&screen) {}

    // Each test body is a class derived from the fixture, where the privately inherited screen is
    // out of reach. This accessor opens it for reading only.
    const ShowingUserInterface& Screen() const { return screen; }
};

TEST_F(ScriptBattleScreenTest, HudAndTutorialNodesReachTheScreen)
{
    ScriptNodeShowBanner banner;
    banner.banner = "alert";
    EXPECT_TRUE(Scripts().NodeShowBanner(banner));
    ScriptNodeShowIndicator indicator;
    indicator.action = "attack";
    EXPECT_TRUE(Scripts().NodeShowIndicator(indicator));
    ASSERT_EQ(Screen().banners.size(), 1u);
    EXPECT_EQ(Screen().banners[0].name, "alert");
    EXPECT_EQ(Screen().promptAction, "attack");

    // A card freezes input while it is open; this screen closes it at once, so it is done at the next look.
    ScriptNodeShowCard card;
    card.card = "intro_card";
    EXPECT_FALSE(Scripts().NodeShowCard(card));
    EXPECT_EQ(Screen().cardsOpened, std::vector<std::string>{"intro_card"});
    // An open card sets freeze mode 2, whereas the freeze node with freezeCamera off sets mode 1
    // in the sound and freeze test below. Both start the countdown at 2.
    EXPECT_EQ(world.inputFreezeMode, 2);
    EXPECT_EQ(world.inputFreezeCountdown, 2);
    // The second call finds the card closed, reports true and takes the freeze back. A node that
    // is not called again after the card closes would leave the mode at 2.
    EXPECT_TRUE(Scripts().NodeShowCard(card));
    EXPECT_EQ(world.inputFreezeMode, 0);

    world.sequenceQueue.clear();
    for (const char* name : {"move", "here"}) {
        TutorialIndicatorInfo indicator;
        indicator.Action = "activate";
        Define<TutorialDefinition>(name).Indicators = {{DeviceKind::None, {indicator}}};
    }
    const TutorialSimulator& tutorials = simulator->GetTutorialSimulator();
    ScriptNodeTutorial tutorial;
    tutorial.text = "move";
    EXPECT_TRUE(Scripts().NodeTutorial(tutorial));
    EXPECT_EQ(tutorials.GetLastTutorialName(), "move");
    ScriptNodeTutorialLocator locator;
    locator.tutorial = "here";
    EXPECT_TRUE(Scripts().NodeTutorialLocator(locator));
    EXPECT_EQ(tutorials.GetLastTutorialName(), "here");
    locator.target = Shape({300.0f, 90.0f});
    // A third name with the same indicators. Since the last tutorial name is already "here", only
    // a new name can prove that the call with a target shape got through as well.
    Define<TutorialDefinition>("elsewhere").Indicators = TableOf<TutorialDefinition>().Get("here").Indicators;
    locator.tutorial = "elsewhere";
    EXPECT_TRUE(Scripts().NodeTutorialLocator(locator));
    EXPECT_EQ(tutorials.GetLastTutorialName(), "elsewhere");
    ClearTable<TutorialDefinition>();
}

TEST_F(ScriptBattleMembersTest, CameraTargetPostsItsMovesOnTheSequenceQueue)
{
    Actor& unit = Spawn("crewman");
    // The way back leads to the active unit, so one must be set before the node runs.
    Activate(unit);
    ScriptNodeCameraTarget node;
    node.SetName("look");
    node.target = Shape({600.0f, 120.0f});
    node.waitTime = 0.5f;
    EXPECT_FALSE(Scripts().NodeCameraTarget(node));
    EXPECT_EQ(QueueKeys(), std::vector<std::string>{"camera:look"});
    // The queue owns the step and this is a plain pointer into it. It stays valid through the
    // checks below, but not after the front step is erased further down.
    const auto* step = dynamic_cast<const SequenceCamera*>(world.sequenceQueue.front().get());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->camera.to.x, 600.0f);

    // The camera flies to the target and holds there; past the wait the node posts the way back
    // to the unit.
    TacticsCamera& camera = simulator->GetTacticsCamera();
    FrameTime frame{0.1f, 0.0, false};
    camera.Update(frame);
    EXPECT_FALSE(Scripts().NodeCameraTarget(node));
    EXPECT_EQ(QueueKeys(), std::vector<std::string>{"camera:look"});
    // Runs until the second step appears, with 200 frames of 0.1 seconds, about 20 seconds, as the
    // limit against an endless loop. The node must keep answering false throughout.
    for (int i = 0; i < 200 && QueueKeys().size() == 1; ++i) {
        frame.time += frame.dt;
        camera.Update(frame);
        EXPECT_FALSE(Scripts().NodeCameraTarget(node));
    }
    // The linger time has passed the 0.5 seconds of waitTime, which shows that the way back was
    // posted after the hold and not on arrival.
    EXPECT_GT(step->camera.linger, node.waitTime);
    EXPECT_NEAR(world.cameraState.lookPoint.x, step->camera.to.x, 1e-3f);
    EXPECT_NEAR(world.cameraState.lookPoint.y, step->camera.to.y, 1e-3f);
    // The finished step is still listed because nothing in this test removes done steps. The test
    // erases it itself before following the way back.
    EXPECT_EQ(QueueKeys(), (std::vector<std::string>{"camera:look:done", "camera:return"}));
    const auto* back = dynamic_cast<const SequenceCamera*>(world.sequenceQueue.back().get());
    ASSERT_NE(back, nullptr);
    // The unit has not moved since the node posted the way back, so the focus point worked out now
    // must equal the stored target exactly.
    const fpVector2 focus = camera.GetActorFocusPoint(unit);
    EXPECT_EQ(back->camera.to.x, focus.x);
    EXPECT_EQ(back->camera.to.y, focus.y);

    // Once the way back has arrived the node is finished.
    world.sequenceQueue.erase(world.sequenceQueue.begin());
    bool finished = false;
    // The same frame clock runs on from the first loop, so the camera sees no jump back in time.
    for (int i = 0; i < 200 && !finished; ++i) {
        frame.time += frame.dt;
        camera.Update(frame);
        finished = Scripts().NodeCameraTarget(node);
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(node.state, CameraTargetState::Finished);

    ScriptNodeCameraReturn ret;
    // The way back is still in the queue and would appear in the list next to the new step.
    world.sequenceQueue.clear();
    EXPECT_TRUE(Scripts().NodeCameraReturn(ret));
    EXPECT_EQ(QueueKeys(), std::vector<std::string>{"camera:cam ret"});
}

TEST_F(ScriptBattleMembersTest, SoundMusicAndFreezeReachTheSessionAndTheWorld)
{
    const Entity::ID shape = Shape({240.0f, 60.0f});
    const struct
    {
        const char* sound;
        float volume;
        // The number of requests expected: a volume of 0 or an empty name queues nothing, yet the
        // node still reports true, so a silent sound does not hold up the script.
        std::size_t queued;
    } cases[] = {{"beep", 0.5f, 1}, {"beep", 0.0f, 0}, {"", 1.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " " + std::to_string(c.volume));
        // Without this, the request of the first case would still be counted in the two that
        // expect none.
        session.soundRequests.clear();
        ScriptNodeSound node;
        node.target = shape;
        node.sound = c.sound;
        node.volume = c.volume;
        node.pitch = 1.5f;
        EXPECT_TRUE(Scripts().NodeSound(node));
        // An ASSERT, because the checks below read element 0, which must exist.
        ASSERT_EQ(session.soundRequests.size(), c.queued);
        if (c.queued != 0) {
            EXPECT_EQ(session.soundRequests[0].cue.str(), "beep");
            EXPECT_FLOAT_EQ(session.soundRequests[0].x, 240.0f);
            EXPECT_FLOAT_EQ(session.soundRequests[0].y, 60.0f);
            EXPECT_EQ(session.soundRequests[0].volume, 0.5f);
        }
    }

    ScriptNodeMusic music;
    music.text = "tense";
    EXPECT_TRUE(Scripts().NodeMusic(music));
    EXPECT_EQ(session.musicOverride, "tense");

    ScriptNodeFreezeInput freeze;
    freeze.active = true;
    freeze.freezeCamera = false;
    EXPECT_TRUE(Scripts().NodeFreezeInput(freeze));
    EXPECT_EQ(world.inputFreezeMode, 1);
    EXPECT_EQ(world.inputFreezeCountdown, 2);
    // Two battle steps later the freeze counts.
    ScriptNodeAlarm isFrozen; // the callback reads nothing of its node
    // The mode is already 1, but this question looks at inputFreeze, which is still 0. The test
    // then sets that field by hand instead of running the two steps.
    EXPECT_FALSE(Scripts().NodeIsInputFrozen(isFrozen));
    world.inputFreeze = 1;
    EXPECT_TRUE(Scripts().NodeIsInputFrozen(isFrozen));
    ScriptNodeUnfreezeInput unfreeze;
    EXPECT_TRUE(Scripts().NodeUnfreezeInput(unfreeze));
    EXPECT_EQ(world.inputFreezeMode, 0);
}

TEST_F(ScriptBattleMembersTest, ForceMoveSetsTheWorldsTileAndHintsUntilItIsReached)
{
    Define<PointerDefinition>("default");
    ScriptNodeForceMove node;
    node.tutorial = "go_here";
    node.target = Shape({250.0f, 130.0f});
    // The node is put straight into the requested state, so the first call already sets the tile.
    // The position 250, 130 lies in tile 2, 2.
    node.state = ForceMoveState::Requested;
    EXPECT_FALSE(Scripts().NodeForceMove(node));
    ASSERT_TRUE(world.forcedMoveTile.has_value());
    EXPECT_EQ(world.forcedMoveTile->x, 2);
    EXPECT_EQ(world.forcedMoveTile->y, 2);
    // The second call adds the hint pointer and keeps waiting, since the tile is still set.
    EXPECT_FALSE(Scripts().NodeForceMove(node));
    EXPECT_NE(world.pointers.find("forceMove"), world.pointers.end());
    // Clearing the tile stands for the unit having reached it; that is what the node waits for,
    // and the third call finishes.
    world.forcedMoveTile.reset();
    EXPECT_TRUE(Scripts().NodeForceMove(node));
    EXPECT_EQ(node.state, ForceMoveState::Finished);
    world.pointers.clear();
    ClearTable<PointerDefinition>();
}

TEST_F(ScriptBattleMembersTest, SuppressActionDeselectsTheActiveUnitsCurrentAction)
{
    Actor& unit = Spawn("crewman");
    Activate(unit);
    ASSERT_TRUE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("attack")));
    // Makes sure that attack really is the current action. Without it, the later check that it is
    // no longer current could pass without anything having been deselected.
    ASSERT_EQ(unit.GetCurrentActionName(), "attack");
    ScriptNodeSuppressAction node;
    node.action = "attack";
    EXPECT_TRUE(Scripts().NodeSuppressAction(node));
    EXPECT_TRUE(world.IsActionSuppressed(mapped_const_string_ref::Intern("attack")));
    EXPECT_NE(unit.GetCurrentActionName(), "attack");
    // The same node lifts the suppression when the flag is false, so a script has to run it a
    // second time to give the action back.
    node.suppress = false;
    EXPECT_TRUE(Scripts().NodeSuppressAction(node));
    EXPECT_FALSE(world.IsActionSuppressed(mapped_const_string_ref::Intern("attack")));
}

TEST_F(ScriptBattleMembersTest, AwaitControlWaitsForTheQueueAndTheUnitsTurn)
{
    ScriptNodeAwaitControl node;
    EXPECT_FALSE(Scripts().NodeAwaitControl(node)) << "no active unit";
    Actor& unit = Spawn("crewman");
    Activate(unit);
    Actions().UpdateBlocking(); // as the frame does before units act
    EXPECT_TRUE(Scripts().NodeAwaitControl(node));
    // The unit is still active and unblocked, so the posted step alone turns the answer to false.
    simulator->GetSequenceSimulator().PostWait(1.0f, Entity::ID(), "hold");
    EXPECT_FALSE(Scripts().NodeAwaitControl(node));
    world.sequenceQueue.clear();
    // The queue is empty again here, so this false comes from the AI order alone.
    unit.aiOrder.active = true;
    EXPECT_FALSE(Scripts().NodeAwaitControl(node));
    unit.aiOrder.active = false;
    // With the order gone the same node answers true again: the earlier refusals left nothing
    // behind in it.
    EXPECT_TRUE(Scripts().NodeAwaitControl(node));
}

} // namespace
} // namespace qrn::test
