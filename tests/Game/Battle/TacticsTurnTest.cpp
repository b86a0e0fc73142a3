// The unit turn as the tactics controller runs it: the sequence gate, the end of an activation
// and the hand-over to the next unit, the grey-out of units with nothing left, and a change of mode.
#include <gtest/gtest.h>

#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/World/ModifierInstance.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

using TacticsTurnTest = TacticsBattle;

std::int32_t CountSteps(const World& world, const std::string& key)
{
    return static_cast<std::int32_t>(std::count_if(world.sequenceQueue.begin(), world.sequenceQueue.end(),
                                                   [&](const auto& step) { return step->key == key; }));
}

struct GateCase
{
    const char* name;
    std::vector<std::pair<const char*, bool>> steps; // key, done
    bool unitsAct;
};

// Only the first unfinished step decides: "wait", "camera", "turn" and "enemyIntro" hold units,
// the four passing keys do not.
TEST_F(TacticsTurnTest, TheFirstUnfinishedStepGatesControl)
{
    const std::vector<GateCase> cases = {
        {"empty queue", {}, true},
        {"wait", {{"wait", false}}, false},
        {"camera", {{"camera", false}}, false},
        {"turn", {{"turn", false}}, false},
        {"enemy intro", {{"enemyIntro", false}}, false},
        {"projectile", {{"projectile", false}}, true},
        {"conversation", {{"conversation", false}}, true},
        {"actor effect", {{"actorEffect", false}}, true},
        {"teleport", {{"teleport", false}}, true},
        {"finished wait, then projectile", {{"wait", true}, {"projectile", false}}, true},
        {"projectile, then wait", {{"projectile", false}, {"wait", false}}, true},
        {"finished projectile, then camera", {{"projectile", true}, {"camera", false}}, false},
    };
    Actor& unit = Spawn("crewman");
    // Not the active unit: the action part takes back any action it has selected.
    Actor& bystander = Spawn("crewman");
    Activate(unit);
    for (const GateCase& c : cases) {
        world.sequenceQueue.clear();
        for (const auto& [key, done] : c.steps)
            world.sequenceQueue.push_back(MakeStep(key, done));
        EXPECT_EQ(Tactics().UnitsMayAct(), c.unitsAct) << c.name;
        // The action part runs only through an open gate.
        bystander.actionPhase = ActorActionSimulator::kSelected;
        Tactics().Update(kFrame);
        EXPECT_EQ(bystander.actionPhase != ActorActionSimulator::kSelected, c.unitsAct) << c.name;
    }
}

// A unit that ends with an end delay queues one "wait" of that length for it, then one "next
// actor" request; the delay is used up and later frames post nothing more while they wait.
TEST_F(TacticsTurnTest, AnEndDelayWaitsBeforeTheTurnMovesOn)
{
    Actor& unit = Spawn("crewman");
    Spawn("crewman", {3, 0});
    Activate(unit);
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    unit.endDelay = 0.75f;
    Tactics().Update(kFrame);
    ASSERT_EQ(world.sequenceQueue.size(), 2u);
    const auto& wait = static_cast<const SequenceWait&>(*world.sequenceQueue[0]);
    EXPECT_EQ(wait.key, "wait");
    EXPECT_FLOAT_EQ(wait.timeLeft, 0.75f);
    EXPECT_EQ(wait.unit, unit.id);
    const auto& turn = static_cast<const SequenceTurn&>(*world.sequenceQueue[1]);
    EXPECT_EQ(turn.event, TurnEvent::NextActor);
    EXPECT_EQ(turn.delta, 1);
    EXPECT_EQ(unit.endDelay, 0.0f);
    for (int frame = 0; frame < 3; ++frame)
        Tactics().Update(kFrame);
    EXPECT_EQ(CountSteps(world, "wait"), 1);
    EXPECT_EQ(CountSteps(world, "turn"), 1);
}

// Without an active unit, each frame in which no "turn" step is queued posts one request.
TEST_F(TacticsTurnTest, NoActiveUnitAsksForOnePerFrameWithoutATurnStep)
{
    Tactics().Update(kFrame);
    EXPECT_EQ(CountSteps(world, "turn"), 1);
    Tactics().Update(kFrame); // the queued request holds the next one back
    EXPECT_EQ(CountSteps(world, "turn"), 1);
    world.sequenceQueue.front()->done = true;
    Tactics().Update(kFrame);
    ASSERT_EQ(CountSteps(world, "turn"), 2);
    for (const auto& step : world.sequenceQueue) {
        const auto& request = static_cast<const SequenceTurn&>(*step);
        EXPECT_EQ(request.event, TurnEvent::NextActor);
        EXPECT_EQ(request.delta, 1);
        EXPECT_EQ(request.actorId, Entity::ID());
    }
}

struct EndCase
{
    const char* name;
    std::int32_t points;
    float movement;
    const char* selected; // nullptr: none
    bool ends;
};

// An activation ends only with no points, no movement and phase 0.
TEST_F(TacticsTurnTest, AnActivationEndsOnlyWithNothingLeft)
{
    const std::vector<EndCase> cases = {
        {"nothing left", 0, 0.0f, nullptr, true},
        {"half a tile of movement", 0, 0.5f, nullptr, false},
        {"an action point", 1, 0.0f, nullptr, false},
        {"the default move selected", 0, 0.0f, "walk", false},
    };
    Actor& unit = Spawn("crewman");
    for (const EndCase& c : cases) {
        world.sequenceQueue.clear();
        Activate(unit);
        unit.actionPoints = c.points;
        unit.movementLeft = c.movement;
        if (c.selected != nullptr) {
            unit.currentAction = unit.FindAction(c.selected);
            unit.actionPhase = ActorActionSimulator::kSelected;
            EXPECT_TRUE(Tactics().IsUnitIdle(unit)) << c.name;
        }
        Tactics().CheckUnitTurnEnd();
        EXPECT_EQ(CountSteps(world, "turn"), c.ends ? 1 : 0) << c.name;
        Actions().DeselectAction(unit);
    }
}

// The turn moves on: the request's step activates the next unit of the order that can still act,
// with its default move selected, and the one before drops its selection.
TEST_F(TacticsTurnTest, TheTurnStepHandsTheTurnOn)
{
    Actor& first = Spawn("crewman");
    Actor& second = Spawn("crewman", {3, 0});
    Activate(first);
    StandIns().turn->ResetTurnResources(second);
    first.actionPoints = 0;
    first.movementLeft = 0.0f;
    world.control.hoverMode = true;
    world.control.hoverValid = true;
    simulator->Update({kFrame, 0.0, false});
    EXPECT_EQ(world.GetActiveActor(), &second);
    EXPECT_EQ(second.actionPoints, 1);
    EXPECT_EQ(second.movementLeft, 4.0f);
    EXPECT_EQ(second.GetCurrentActionName(), "walk");
    EXPECT_EQ(first.actionPhase, ActorActionSimulator::kIdle);
    // The activation leaves no hover mark of the unit before.
    EXPECT_FALSE(world.control.hoverMode);
    EXPECT_FALSE(world.control.hoverValid);
}

// Grey-out fades toward its target at "FadeSpeed" and never past it; outside battle it fades back.
TEST_F(TacticsTurnTest, GreyOutFadesWithoutOvershooting)
{
    Actor& unit = Spawn("crewman");
    Activate(unit);
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    const struct
    {
        float dt;
        GameState state;
        float expected;
    } steps[] = {
        {0.1f, GameState::Tactics, 0.2f},  // 2 per second
        {0.15f, GameState::Tactics, 0.4f}, // would reach 0.5
        {0.1f, GameState::Tactics, 0.4f},  {0.05f, GameState::Roaming, 0.3f}, {1.0f, GameState::Roaming, 0.0f},
    };
    for (const auto& step : steps) {
        session.gameState = step.state;
        Tactics().UpdateGrayedOut(step.dt, unit);
        EXPECT_NEAR(unit.grayedOutAmount, step.expected, 1e-6f);
    }
    // A busy unit is never greyed.
    session.gameState = GameState::Tactics;
    unit.busy = true;
    Tactics().UpdateGrayedOut(1.0f, unit);
    EXPECT_EQ(unit.grayedOutAmount, 0.0f);
}

// A change of mode starts every unit's actions afresh: selections, cooldowns, uses and expired
// actions go and cover is looked at again; roaming drops every modifier, battle posts its first
// turn.
TEST_F(TacticsTurnTest, AModeChangeStartsTheUnitsActionsAfresh)
{
    Define<ModifierDefinition>("dazed");
    Actor& unit = Spawn("crewman");
    Actor& raider = Spawn("raider", {3, 0});
    for (const GameState mode : {GameState::Roaming, GameState::Tactics}) {
        world.sequenceQueue.clear();
        for (Actor* each : {&unit, &raider}) {
            each->cooldowns[1] = 2;
            each->useCounts[1] = 1;
            each->expiredActions = {1};
            each->refresh = false;
            ModifierInstance instance;
            instance.definition = &TableOf<ModifierDefinition>().Get("dazed");
            each->modifiers["dazed"].push_back(instance);
        }
        for (const ActionPtr& action : unit.actions)
            action->available = true;
        ASSERT_TRUE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("attack")));
        ASSERT_EQ(unit.actionPhase, ActorActionSimulator::kSelected);

        session.SetGameState(mode);
        const char* name = mode == GameState::Roaming ? "roaming" : "battle";
        EXPECT_EQ(unit.currentAction, nullptr) << name;
        EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kIdle) << name;
        for (Actor* each : {&unit, &raider}) {
            EXPECT_TRUE(each->cooldowns.empty()) << name;
            EXPECT_TRUE(each->useCounts.empty()) << name;
            EXPECT_TRUE(each->expiredActions.empty()) << name;
            EXPECT_TRUE(each->refresh) << name;
            EXPECT_EQ(each->modifiers.empty(), mode == GameState::Roaming) << name;
        }
        EXPECT_EQ(CountSteps(world, "turn"), mode == GameState::Tactics ? 1 : 0) << name;
    }
}

} // namespace
} // namespace qrn::test
