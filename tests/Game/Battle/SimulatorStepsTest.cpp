// The running game's battle root: the order it builds its members in, the order of a step's 44
// steps and the encounter's hold on them, the input freeze and the roaming stop at the end of a
// step, the camera shake request, the debug commands and the defeat with its confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/Sequence.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TweenSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Projectile.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {
namespace {

class RecordingTrace : public BattleTrace
{
public:
    void MemberCreated(const char* name) override { created.emplace_back(name); }
    void StepBegins(std::int32_t step) override
    {
        steps.push_back(step);
        if (onStep)
            onStep(step);
    }

    std::vector<std::string> created;
    std::vector<std::int32_t> steps;
    std::function<void(std::int32_t)> onStep;
};

// Steps first to last, leaving out the ones given.
std::vector<std::int32_t> StepsWithout(std::initializer_list<std::int32_t> skipped)
{
    std::vector<std::int32_t> steps;
    for (std::int32_t step = 1; step <= 44; ++step) {
        if (std::find(skipped.begin(), skipped.end(), step) == skipped.end())
            steps.push_back(step);
    }
    return steps;
}

// A running game's battle: every member built by Init, the World's rigid characters, a campaign,
// the game events and a user interface whose popups the test answers.
class RunningBattle : public ::testing::Test
{
protected:
    RunningBattle()
    {
        SetGlobalRandom(&random);
        // The music member reads the tuning values every step; tests that need others define their own.
        Define<Constants>("default");
        session.persistent = NewCampaign();
        simulator = std::make_unique<Simulator>(world, &ui);
        simulator->SetTrace(&trace);
        simulator->Init();
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, world);
        restart = events.restartGame.Connect([this] { restarts.push_back(clock); });
    }
    ~RunningBattle() override
    {
        simulator.reset();
        world.rigidCharacters.reset();
        SetGlobalRandom(nullptr);
        ClearTable<DifficultyDefinition>();
        ClearTable<ActorDefinition>();
        ClearTable<ProjectileDefinition>();
        ClearTable<Constants>();
    }

    void Step(float dt = kStep)
    {
        clock += dt;
        simulator->Update({dt, clock, false});
    }

    // The game ends 0.3 s after the defeat is handled, to the step.
    static void ExpectLeftAfter(double seconds)
    {
        EXPECT_GE(seconds, 0.3 - 1e-4);
        EXPECT_LE(seconds, 0.3 + kStep + 1e-4);
    }

    static constexpr float kStep = 1.0f / 60.0f;
    Random random{7, 11};
    GameSession session;
    World world{&session};
    NullUserInterface ui{world};
    GameEvents events;
    RecordingTrace trace;
    std::unique_ptr<Simulator> simulator;
    EventConnection restart;
    std::vector<double> restarts;
    double clock = 0.0;
};

// Init builds every member once, in the battle's creation order, the members the unit turn reaches
// through the tactics controller too: each becomes reachable exactly when it is reported built.
TEST_F(RunningBattle, InitBuildsTheMembersInTheirOrder)
{
    const std::vector<std::string> expected = {
        "ScriptSimulator",       "PhysicsSimulator",      "EntitySimulator",
        "TileMapSimulator",      "TacticsController",     "TurnSimulator",
        "EncounterSimulator",    "CombatSimulator",       "InteractionSimulator",
        "ProjectileSimulator",   "TacticsCamera",         "WorldTextSimulator",
        "CrewSimulator",         "ConversationSimulator", "ExperienceSimulator",
        "EffectSimulator",       "LootSimulator",         "MissionCompleteSimulator",
        "ModalSimulator",        "AbilitySimulator",      "MissionSimulator",
        "AvailabilitySimulator", "EvacuationSimulator",   "TweenSimulator",
        "SequenceSimulator",     "TrapSimulator",         "TipSimulator",
        "PointerSimulator",      "TutorialSimulator",     "ProximityModifierSimulator",
        "ChildSpawnSimulator",   "BattleMusic",           "EventActionSimulator",
        "MarkerSimulator"};
    // A second battle, traced by a trace that probes the members the controller reaches.
    struct Probe
    {
        const char* name;
        std::function<void(Simulator&)> get;
    };
    const std::vector<Probe> probes = {
        {"TurnSimulator", [](Simulator& s) { s.GetTurnSimulator(); }},
        {"CombatSimulator", [](Simulator& s) { s.GetCombatSimulator(); }},
        {"InteractionSimulator", [](Simulator& s) { s.GetInteractionSimulator(); }},
        {"TacticsCamera", [](Simulator& s) { s.GetTacticsCamera(); }},
        {"WorldTextSimulator", [](Simulator& s) { s.GetWorldTextSimulator(); }},
        {"ConversationSimulator", [](Simulator& s) { s.GetConversationSimulator(); }},
        {"AbilitySimulator", [](Simulator& s) { s.GetAbilitySimulator(); }},
        {"TutorialSimulator", [](Simulator& s) { s.GetTutorialSimulator(); }},
        {"EventActionSimulator", [](Simulator& s) { s.GetEventActionSimulator(); }},
    };
    class ProbingTrace : public BattleTrace
    {
    public:
        void MemberCreated(const char* name) override
        {
            for (const Probe& probe : *probes) {
                bool reachable = true;
                try {
                    probe.get(*simulator);
                } catch (const AssertReleaseError&) {
                    reachable = false;
                }
                if (reachable && firstReached.count(probe.name) == 0)
                    firstReached[probe.name] = name;
            }
        }
        void StepBegins(std::int32_t) override {}
        const std::vector<Probe>* probes = nullptr;
        Simulator* simulator = nullptr;
        std::map<std::string, std::string> firstReached;
    };
    World other(&session);
    Simulator probed(other);
    ProbingTrace probing;
    probing.probes = &probes;
    probing.simulator = &probed;
    probed.SetTrace(&probing);
    probed.Init();
    probed.SetTrace(nullptr);
    for (const Probe& probe : probes)
        EXPECT_EQ(probing.firstReached[probe.name], probe.name);

    EXPECT_EQ(trace.created, expected);
    const std::vector<DebugCommandKey>& commands = simulator->GetDebugCommands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].name, "cash");
    EXPECT_EQ(commands[3].name, "spawnManual");
    EXPECT_EQ(commands[3].kind, 0);
}

// Every step runs the 44 steps in order; the mission-complete step only while the flag is set.
TEST_F(RunningBattle, AStepRunsTheFortyFourStepsInOrder)
{
    Step();
    EXPECT_EQ(trace.steps, StepsWithout({20}));
    trace.steps.clear();
    world.missionComplete = true;
    Step();
    EXPECT_EQ(trace.steps, StepsWithout({}));
    trace.steps.clear();
    world.missionComplete = false;
    Step();
    EXPECT_EQ(trace.steps, StepsWithout({20}));
}

// The step in which the encounter starts building ends after it; while it builds nothing runs, not
// even the debug requests; once the build is done the steps run again.
TEST_F(RunningBattle, TheEncounterBuildHoldsTheBattle)
{
    EncounterSimulator& encounter = simulator->GetEncounterSimulator();
    trace.onStep = [&](std::int32_t step) {
        if (step == 3)
            encounter.busy = true;
    };
    Step();
    EXPECT_EQ(trace.steps, (std::vector<std::int32_t>{1, 2, 3}));
    trace.onStep = nullptr;
    trace.steps.clear();

    session.persistent->Stash.Money = 0;
    simulator->GetDebugRequests().cash = true;
    Step();
    Step();
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_EQ(session.persistent->Stash.Money, 0);

    encounter.busy = false;
    Step();
    EXPECT_EQ(trace.steps, StepsWithout({20}));
    EXPECT_EQ(session.persistent->Stash.Money, 5000);
}

struct FreezeCase
{
    const char* name;
    std::int32_t encounter, script, camera; // the three requests
    std::int32_t countdown;
    // inputFreeze after each of three steps
    std::vector<std::int32_t> freezes;
};

// A changed request counts two steps down before the largest request becomes the freeze.
TEST_F(RunningBattle, TheFreezeSettlesTwoStepsAfterARequestChanges)
{
    const std::vector<FreezeCase> cases = {
        {"encounter asks for all", 2, 0, 0, 2, {0, 2, 2}},  {"largest of script and encounter", 1, 2, 0, 2, {0, 2, 2}},
        {"no countdown, no change", 2, 2, 0, 0, {0, 0, 0}}, {"countdown of one", 1, 0, 0, 1, {1, 1, 1}},
        {"requests cleared", 0, 0, 0, 2, {0, 0, 0}},        {"negative requests count as none", -1, 0, 0, 2, {0, 0, 0}},
    };
    for (const FreezeCase& c : cases) {
        world.inputFreeze = 0;
        world.encounterInputFreeze = c.encounter;
        world.inputFreezeMode = c.script;
        world.cameraInputFreeze = c.camera;
        world.inputFreezeCountdown = c.countdown;
        std::vector<std::int32_t> freezes;
        for (int step = 0; step < 3; ++step) {
            Step();
            freezes.push_back(world.inputFreeze);
        }
        EXPECT_EQ(freezes, c.freezes) << c.name;
    }
    // A running freeze lifts two steps after its requests are cleared.
    world.inputFreeze = 2;
    world.encounterInputFreeze = 0;
    world.inputFreezeCountdown = 2;
    Step();
    EXPECT_EQ(world.inputFreeze, 2);
    Step();
    EXPECT_EQ(world.inputFreeze, 0);
}

// An action's input hold counts down by the step time while it is above 0 and may end below 0;
// one already at or below 0 stays.
TEST_F(RunningBattle, EachStepCountsTheActionHoldDown)
{
    world.actionHoldTimer = 0.5f;
    Step(0.2f);
    EXPECT_NEAR(world.actionHoldTimer, 0.3f, 1e-6f);
    Step(0.2f);
    Step(0.2f);
    EXPECT_NEAR(world.actionHoldTimer, -0.1f, 1e-6f);
    Step(0.2f);
    EXPECT_NEAR(world.actionHoldTimer, -0.1f, 1e-6f);
}

// The cursor's per-step hold on the pointer ends with the step; its key delay counts down by the
// step time while it is positive.
TEST_F(RunningBattle, EachStepClearsTheCursorsPointerBlockAndCountsItsKeyDelayDown)
{
    world.tacticsCursor.mouseBlocked = true;
    world.tacticsCursor.keyMoveDelay = 0.5f;
    Step(0.1f);
    EXPECT_FALSE(world.tacticsCursor.mouseBlocked);
    EXPECT_NEAR(world.tacticsCursor.keyMoveDelay, 0.4f, 1e-6f);
    for (int step = 0; step < 4; ++step)
        Step(0.1f);
    EXPECT_NEAR(world.tacticsCursor.keyMoveDelay, 0.0f, 1e-6f);
    // Run out, it stays where it ended.
    world.tacticsCursor.keyMoveDelay = -0.05f;
    Step(0.1f);
    EXPECT_EQ(world.tacticsCursor.keyMoveDelay, -0.05f);
}

// The camera's own request follows a step whose camera move is first in the queue.
TEST_F(RunningBattle, ACameraStepHoldsTheCameraFreezeWhileItLingers)
{
    SequenceSimulator& sequence = simulator->GetSequenceSimulator();
    sequence.PostCamera({300.0f, 200.0f}, 1.0f, EasingType::Linear, "look");
    Step();
    EXPECT_EQ(world.cameraInputFreeze, 2);
    Step();
    EXPECT_EQ(world.inputFreeze, 2);
    ASSERT_FALSE(world.sequenceQueue.empty());
    CameraMove* move = world.sequenceQueue.front()->GetCameraMove();
    ASSERT_NE(move, nullptr);
    // Flying for two steps, not yet arrived to linger.
    EXPECT_NEAR(move->elapsed, 2 * kStep, 1e-6f);
    EXPECT_EQ(move->linger, 0.0f);
    world.sequenceQueue.front()->done = true;
    Step();
    EXPECT_EQ(world.cameraInputFreeze, 0);
    Step();
    Step();
    EXPECT_EQ(world.inputFreeze, 0);
}

struct RoamingStopCase
{
    const char* name;
    GameState mode;
    EncounterState phase;
    std::int32_t freezeBefore;
    bool stops;
};

// The active unit stops walking in the step a freeze begins, only while roaming and never while a
// ship docks or is boarded.
TEST_F(RunningBattle, AFreezeThatBeginsWhileRoamingStopsTheActiveUnit)
{
    // The walker is the captain, so the roaming controller does not spawn one of its own.
    Define<Constants>("default").Captain = Interned("walker");
    Define<ActorDefinition>("walker");
    Actor& unit = *simulator->GetEntitySimulator().SpawnActorAt({}, "walker", false);
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
    world.turnIndex = 0;
    const std::vector<RoamingStopCase> cases = {
        {"roaming", GameState::Roaming, EncounterState::Free, 0, true},
        {"roaming in battle", GameState::Roaming, EncounterState::Battle, 0, true},
        {"tactics", GameState::Tactics, EncounterState::Free, 0, false},
        {"docking", GameState::Roaming, EncounterState::Docking, 0, false},
        {"boarding", GameState::Roaming, EncounterState::Boarding, 0, false},
        {"already frozen", GameState::Roaming, EncounterState::Free, 1, false},
    };
    for (const RoamingStopCase& c : cases) {
        session.gameState = c.mode;
        world.encounterPhase = c.phase;
        world.inputFreeze = c.freezeBefore;
        world.encounterInputFreeze = 2;
        world.inputFreezeCountdown = 1;
        unit.locomotion.path.links.assign(1, LinkHandle{nullptr, 0});
        Step();
        EXPECT_EQ(world.inputFreeze, 2) << c.name;
        EXPECT_EQ(unit.locomotion.path.links.empty(), c.stops) << c.name;
    }
    unit.locomotion.path.links.clear();
}

// While the ships dock and the crew boards, every step brings the zoom back to rest, but a player
// who took the view (a pan across the minimap) keeps it: the view is not pulled back to the crew.
TEST_F(RunningBattle, DockingAndBoardingSettleTheZoomAndLeaveThePlayersHoldOnTheView)
{
    for (const EncounterState phase : {EncounterState::Docking, EncounterState::Boarding}) {
        world.encounterPhase = phase;
        world.cameraState.defaultZoom = 1.0f;
        world.camera.zoom = 2.5f;
        world.cameraState.userControl = true;
        Step();
        EXPECT_FLOAT_EQ(world.camera.zoom, 1.0f) << static_cast<int>(phase);
        EXPECT_TRUE(world.cameraState.userControl) << static_cast<int>(phase);
    }
}

// Remaining, duration, strength, easing.
struct Shake
{
    float remaining = 0.0f;
    float duration = 0.0f;
    float strength = 0.0f;
    EasingType easing = EasingType::Zero;
};

struct ShakeCase
{
    const char* name;
    Shake running;
    float time, strength;
    EasingType easing;
    Shake after;
};

// A request that fits into the running shake only raises its strength; a longer one, or one of 0 s,
// starts over with its own values.
TEST_F(RunningBattle, ShakeRequestsCombineWithTheRunningShake)
{
    const EasingType kLinear = EasingType::Linear;
    const EasingType kOther = EasingType::Quadratic;
    const std::vector<ShakeCase> cases = {
        {"none running", {}, 1.2f, 10.0f, kLinear, {1.2f, 1.2f, 10.0f, kLinear}},
        {"stronger fits", {2.0f, 4.0f, 5.0f, kOther}, 1.2f, 10.0f, kLinear, {2.0f, 4.0f, 10.0f, kOther}},
        {"weaker fits", {2.0f, 4.0f, 40.0f, kOther}, 1.2f, 10.0f, kLinear, {2.0f, 4.0f, 40.0f, kOther}},
        {"exactly the time left", {1.2f, 4.0f, 5.0f, kOther}, 1.2f, 10.0f, kLinear, {1.2f, 4.0f, 10.0f, kOther}},
        {"longer and weaker", {1.0f, 4.0f, 40.0f, kOther}, 4.0f, 10.0f, kLinear, {4.0f, 4.0f, 10.0f, kLinear}},
        {"zero stops it", {2.0f, 4.0f, 40.0f, kOther}, 0.0f, 10.0f, kLinear, {0.0f, 0.0f, 10.0f, kLinear}},
    };
    for (const ShakeCase& c : cases) {
        BattleCameraState& shake = world.cameraState;
        shake.shakeRemaining = c.running.remaining;
        shake.shakeDuration = c.running.duration;
        shake.shakeStrength = c.running.strength;
        shake.shakeEasing = static_cast<std::int32_t>(c.running.easing);
        shake.StartShake(c.strength, c.time, c.easing);
        EXPECT_EQ(shake.shakeRemaining, c.after.remaining) << c.name;
        EXPECT_EQ(shake.shakeDuration, c.after.duration) << c.name;
        EXPECT_EQ(shake.shakeStrength, c.after.strength) << c.name;
        EXPECT_EQ(shake.shakeEasing, static_cast<std::int32_t>(c.after.easing)) << c.name;
    }
}

struct CashCase
{
    std::int32_t before, after;
};

// "cash" adds 5000 once, within 0..999999; "unfreezeInput" clears the freeze and its requests but
// not the countdown; the reset request lives for one step.
TEST_F(RunningBattle, DebugCommandsActAtTheNextStep)
{
    for (const CashCase& c : std::vector<CashCase>{{0, 5000}, {998000, 999999}, {994999, 999999}, {-7000, 0}}) {
        session.persistent->Stash.Money = c.before;
        simulator->GetDebugRequests().cash = true;
        Step();
        EXPECT_EQ(session.persistent->Stash.Money, c.after) << c.before;
        Step();
        EXPECT_EQ(session.persistent->Stash.Money, c.after) << c.before;
    }

    world.inputFreeze = 2;
    world.encounterInputFreeze = 2;
    world.inputFreezeMode = 1;
    world.cameraInputFreeze = 2;
    world.inputFreezeCountdown = 5;
    simulator->GetDebugRequests().unfreezeInput = true;
    Step();
    EXPECT_EQ(world.inputFreeze, 0);
    EXPECT_EQ(world.encounterInputFreeze, 0);
    EXPECT_EQ(world.inputFreezeMode, 0);
    EXPECT_EQ(world.inputFreezeCountdown, 4);

    simulator->RequestSessionReset();
    EXPECT_TRUE(session.resetRequest);
    Step();
    EXPECT_FALSE(session.resetRequest);
}

struct DefeatCase
{
    const char* name;
    std::int32_t money;
    float factor;
    std::int32_t moneyAfter;
    bool costLine;
};

// A lost crew costs money by the difficulty's factor (never a gain), counts the defeat and asks for
// confirmation; the game ends once, 0.3 s after the answer.
TEST_F(RunningBattle, ALostCrewIsConfirmedThenEndsTheGame)
{
    const std::vector<DefeatCase> cases = {
        {"a quarter lost", 1000, 0.75f, 750, true},
        {"factor 1 costs nothing", 1000, 1.0f, 1000, false},
        {"no money", 0, 0.75f, 0, false},
        {"a factor above 1 pays nothing", 1000, 1.5f, 1000, false},
    };
    for (const DefeatCase& c : cases) {
        ClearTable<DifficultyDefinition>();
        Define<DifficultyDefinition>("normal").MissionFailMoneyFactor = c.factor;
        session.persistent->Summary.DifficultyName = "normal";
        session.persistent->Stash.Money = c.money;
        session.persistent->Summary.Defeats = 0;
        ui.shownPopups.clear();
        restarts.clear();
        session.defeatState = 1;
        session.defeatTimer = 2.0f;
        session.defeatDuration = 2.0f;
        session.leaveTimer = 0.0f;

        Step(1.0f);
        EXPECT_EQ(session.defeatState, 1) << c.name;
        Step(1.0f);
        EXPECT_EQ(session.defeatState, 3) << c.name;
        EXPECT_EQ(session.persistent->Stash.Money, c.moneyAfter) << c.name;
        EXPECT_EQ(session.persistent->Summary.Defeats, 1) << c.name;
        ASSERT_EQ(ui.popups.GetPopups().size(), 1u) << c.name;
        auto popup = std::dynamic_pointer_cast<BasicPopup>(ui.popups.GetOldest());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->title, "popup_confirm_defeat_title");
        EXPECT_EQ(popup->text.find("popup_confirm_defeat_text_cost") != std::string::npos, c.costLine) << c.name;
        if (c.costLine)
            EXPECT_NE(popup->text.find(std::to_string(c.money - c.moneyAfter)), std::string::npos) << c.name;

        // Unanswered, the game goes on.
        for (int step = 0; step < 30; ++step)
            Step(0.1f);
        EXPECT_TRUE(restarts.empty()) << c.name;

        ui.Update({});
        const double answeredAt = clock;
        for (int step = 0; step < 60; ++step)
            Step();
        ASSERT_EQ(restarts.size(), 1u) << c.name;
        ExpectLeftAfter(restarts.front() - answeredAt);
    }
}

// A restart of the encounter shows no popup and ends the game 0.3 s after its 2 s delay.
TEST_F(RunningBattle, ARestartEndsTheGameWithoutAPopup)
{
    session.persistent->Stash.Money = 1000;
    session.defeatState = 2;
    session.defeatTimer = 2.0f;
    while (session.defeatState != 3 && clock < 3.0)
        Step();
    EXPECT_NEAR(clock, 2.0, 2 * kStep);
    // The leave timer already ran in the step that handled the restart.
    const double handledAt = clock - kStep;
    EXPECT_TRUE(ui.popups.IsEmpty());
    for (int step = 0; step < 60; ++step)
        Step();
    ASSERT_EQ(restarts.size(), 1u);
    ExpectLeftAfter(restarts.front() - handledAt);
    EXPECT_EQ(session.persistent->Stash.Money, 1000);
}

// A player's ship that cannot be built stops the game with the patch it came from, never a map
// that is not there.
TEST_F(RunningBattle, APlayerShipThatCannotBeBuiltNamesItsPatch)
{
    Constants& constants = Define<Constants>("default");
    constants.PlayerShipPatchset = Interned("no_such_patchset");
    constants.PlayerShipPatch = Interned("no_such_patch");
    try {
        simulator->GetPlayerShip(0.0f);
        ADD_FAILURE() << "a ship was built";
    } catch (const AssertReleaseError& error) {
        EXPECT_NE(std::string(error.what()).find("PlayerShip"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("no_such_patch"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(world.playerShipId.IsValid());
}

} // namespace
} // namespace qrn::test

namespace qrn::test {
namespace {

// The shot's members are the battle's own: a live shot spawned into the running battle flies in
// exactly one of the step's steps, by its speed over the frame, and leaves the battle when its life
// is over; the flash a hit requests counts down in the battle's step.
TEST_F(RunningBattle, AShotFliesInOneStepOfTheBattleAndLeavesItAtTheEndOfItsLife)
{
    ProjectileSimulator& flight = simulator->GetProjectileSimulator();
    ProjectileDefinition& d = Define<ProjectileDefinition>("slug");
    d.GravityFactor = 0.0f;
    d.MuzzleSpeed = 600.0f;
    d.MaxSpeed = 100000.0f;
    d.CutOffSpeed = 0.0f;
    d.Distance = 10000.0f;
    d.MaxTraceDistance = 10000.0f;
    d.Life = 0.1f;
    EntitySimulator& entities = simulator->GetEntitySimulator();
    Projectile* shot = entities.SpawnProjectile({0.0f, 0.0f}, "slug", {1.0f, 0.0f});
    ASSERT_NE(shot, nullptr);
    entities.ProcessPendingEntities();
    const Entity::ID id = shot->id;

    std::vector<std::pair<std::int32_t, float>> seen;
    trace.onStep = [&](std::int32_t step) {
        if (world.registry.Find(id) != nullptr)
            seen.emplace_back(step, shot->GetPosition().x);
    };
    Step();
    trace.onStep = {};
    ASSERT_FALSE(seen.empty());
    std::int32_t moves = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        moves += seen[i].second != seen[i - 1].second ? 1 : 0;
    EXPECT_EQ(moves, 1);
    EXPECT_NEAR(shot->GetPosition().x, 600.0f * kStep, 1e-3f);
    ASSERT_FALSE(shot->events.empty());
    EXPECT_EQ(shot->events.front().kind, ProjectileEventKind::Start);
    EXPECT_FALSE(flight.IsFlightOver(*shot));

    // Life 0.1 s: the flight ends within a few more steps and the shot leaves the battle.
    for (int i = 0; i < 10 && world.registry.Find(id) != nullptr; ++i)
        Step();
    EXPECT_EQ(world.registry.Find(id), nullptr);

    HitFlash& flash = simulator->GetTweenSimulator().RequestFlash(Entity::ID(1));
    flash.timeLeft = 0.4f;
    flash.duration = 0.4f;
    Step();
    const HitFlash& after = TweenSimulator::RequestFlash(world, Entity::ID(1));
    EXPECT_NEAR(after.timeLeft, 0.4f - kStep, 1e-4f);
}

} // namespace
} // namespace qrn::test
