// A unit's actions through their phases: selection, confirmation, performing and finishing, with
// cooldowns, uses, action points, free actions, cancel input and the availability of the bar.
#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Rules/PerkKinds.h"
#include "tests/Game/Battle/ShownWorldTexts.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ActorActionSimulatorTest : public TacticsBattle
{
protected:
    void Press(UserInput& input, const char* name) { input.GetAction(name).Press(); }
};

// A player's action: selected (its animation and OnSelected), confirmed by input, performed until
// it reports done, then booked and dropped; the unit's action point goes.
TEST_F(ActorActionSimulatorTest, PlayerActionRunsThroughItsPhases)
{
    Actor& unit = Spawn("crewman");
    Activate(unit);
    unit.actionPoints = 2;
    Actions().RefreshAvailability(unit);
    ASSERT_TRUE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("attack")));
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kSelected);
    EXPECT_EQ(script.Count("OnSelected attack"), 1);
    EXPECT_EQ(Inputs(unit).back(), "aim");

    // Input that does not confirm keeps it selected.
    UserInput input;
    EXPECT_TRUE(Actions().HandleInput(unit, input));
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kSelected);
    script.Answer("HandleInput", "attack", {true});
    Actions().HandleInput(unit, input);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kPerforming);
    EXPECT_EQ(Inputs(unit).back(), "fire");

    // A perform frame without an answer keeps it performing; the next one finishes it.
    Actions().Update(kFrame);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kPerforming);
    script.Answer("UpdatePerform", "attack", {true});
    Actions().Update(kFrame);
    EXPECT_EQ(script.Count("UpdatePerform attack"), 2);
    EXPECT_EQ(unit.currentAction, nullptr);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kIdle);
    EXPECT_EQ(unit.actionPoints, 1);
    EXPECT_EQ(unit.movementLeft, 0.0f);
    const ActionPtr attack = unit.FindAction("attack");
    EXPECT_EQ(unit.cooldowns.at(attack->id), 2);
    EXPECT_EQ(unit.useCounts.at(attack->id), 1);
    EXPECT_EQ(script.Count("OnDeselected attack"), 1);
}

// The driver tells the abilities when an attack of a crew member begins to perform: its killer
// perk may fire again in this action. Selecting alone changes nothing.
TEST_F(ActorActionSimulatorTest, PerformingAnAttackRearmsTheKillerPerk)
{
    world.encounterPhase = EncounterState::Battle;
    session.persistent->Crew["crewman"] = ExperienceState();
    Define<PerkDefinition>("killer").Class = mapped_const_string_ref::Intern("killer");
    const_cast<ActionDefinition&>(TableOf<ActionDefinition>().Get("attack")).Type =
        mapped_const_string_ref::Intern("attack");
    Actor& unit = Spawn("crewman");
    unit.perks.push_back(PerkData::Create(mapped_const_string_ref::Intern("killer")));
    PerkDataKiller* killer = FindPerk<PerkDataKiller>(unit.perks, "killer");
    ASSERT_NE(killer, nullptr);
    killer->firedThisAction = true;
    Activate(unit);
    unit.actionPoints = 2;
    Actions().RefreshAvailability(unit);
    ASSERT_TRUE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("attack")));
    EXPECT_TRUE(killer->firedThisAction);
    script.Answer("HandleInput", "attack", {true});
    UserInput input;
    Actions().HandleInput(unit, input);
    ASSERT_EQ(unit.actionPhase, ActorActionSimulator::kPerforming);
    EXPECT_FALSE(killer->firedThisAction);
    // The perk needs its definition as long as it lives.
    unit.perks.clear();
    ClearTable<PerkDefinition>();
}

// A unit of another faction confirms at once, and the finish-now flag ends a performing action
// without asking it.
TEST_F(ActorActionSimulatorTest, OtherFactionsConfirmAtOnceAndFinishNowEndsThePerform)
{
    Actor& unit = Spawn("raider");
    Activate(unit);
    ASSERT_TRUE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("attack")));
    script.Answer("Confirm", "attack", {true});
    Actions().Update(kFrame);
    EXPECT_EQ(script.Count("Confirm attack"), 1);
    // Confirmed and performed in the same frame: a perform frame without an answer ran too.
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kPerforming);
    unit.abortAction = true;
    Actions().Update(kFrame);
    EXPECT_EQ(script.Count("UpdatePerform attack"), 1);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kIdle);
    EXPECT_EQ(unit.actionPoints, 0);
    EXPECT_FALSE(unit.abortAction);
}

// A stay-selected answer leaves the action selected for another use, with the acted flag set.
TEST_F(ActorActionSimulatorTest, StaySelectedKeepsTheActionForAnotherUse)
{
    Actor& unit = Spawn("crewman");
    Activate(unit);
    unit.actionPoints = 3;
    Actions().RefreshAvailability(unit);
    ASSERT_TRUE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("attack")));
    UserInput input;
    script.Answer("HandleInput", "attack", {true});
    Actions().HandleInput(unit, input);
    script.Answer("UpdatePerform", "attack", {true, false, true});
    Actions().Update(kFrame);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kSelected);
    EXPECT_TRUE(unit.hasPerformedAnyAction);
    EXPECT_FALSE(unit.currentAction->driverConfirmed);
    EXPECT_EQ(unit.actionPoints, 2);
    // Having acted, the unit cannot switch to another action.
    EXPECT_FALSE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("shoot")));
}

// "Cooldown" 2: the entry goes 2, 1, 0 over the unit's faction's turn starts; the second start
// lists the action as expired; the entry stays at 0; another faction's start changes nothing.
TEST_F(ActorActionSimulatorTest, CooldownCountsDownAtItsFactionsTurnStarts)
{
    Actor& unit = Spawn("crewman");
    const std::int32_t key = unit.FindAction("attack")->id;
    unit.cooldowns[key] = 2;
    Actions().StartFactionTurn(kEnemyFaction);
    EXPECT_EQ(unit.cooldowns.at(key), 2);
    Actions().StartFactionTurn(kPlayerFaction);
    EXPECT_EQ(unit.cooldowns.at(key), 1);
    EXPECT_TRUE(unit.expiredActions.empty());
    Actions().StartFactionTurn(kPlayerFaction);
    EXPECT_EQ(unit.cooldowns.at(key), 0);
    EXPECT_EQ(unit.expiredActions, std::vector<std::int32_t>{key});
    Actions().StartFactionTurn(kPlayerFaction);
    EXPECT_EQ(unit.cooldowns.at(key), 0);
    EXPECT_TRUE(unit.expiredActions.empty());
    // Every action of the unit heard every one of its faction's starts.
    EXPECT_EQ(script.Count("OnTurnStart attack"), 3);
}

struct BookingCase
{
    const char* name;
    bool free;
    bool walkAfterAction;
    std::int32_t pointsAfter;
    float movementAfter;
    bool acted;
};

// What a finished action books: a free one keeps points, movement and the acted flag; a non-free
// one takes a point and the movement unless the unit may walk after acting.
TEST_F(ActorActionSimulatorTest, FinishingBooksPointsMovementAndTheActedFlag)
{
    const std::vector<BookingCase> cases = {
        {"non-free", false, false, 1, 0.0f, true},
        {"non-free, walk after", false, true, 1, 3.0f, true},
        {"free", true, false, 2, 3.0f, false},
    };
    Actor& unit = Spawn("crewman");
    Activate(unit);
    Actions().RefreshAvailability(unit);
    for (const BookingCase& c : cases) {
        auto definition = std::make_shared<ActionDefinition>(ActionDefinition::Get("attack"));
        definition->Free = c.free;
        const ActionPtr attack = unit.FindAction("attack");
        attack->SetDefinition(definition);
        auto composed = std::make_shared<ActorDefinition>(unit.GetActorDefinition());
        composed->Properties.erase("WalkAfterAction");
        if (c.walkAfterAction)
            composed->Properties["WalkAfterAction"] = Variant(std::string("true"));
        unit.SetActorDefinition(composed);
        unit.cooldowns.clear();
        unit.useCounts.clear();
        unit.actionPoints = 2;
        unit.movementLeft = 3.0f;
        unit.hasPerformedAnyAction = false;
        Actions().SelectAction(unit, *attack);
        unit.actionPhase = ActorActionSimulator::kPerforming;
        ActionStep step{simulator.get(), &world, &unit};
        step.done = true;
        step.keepSelected = true; // keeps the acted flag in view
        Actions().FinishAction(unit, step);
        EXPECT_EQ(unit.actionPoints, c.pointsAfter) << c.name;
        EXPECT_EQ(unit.movementLeft, c.movementAfter) << c.name;
        EXPECT_EQ(unit.hasPerformedAnyAction, c.acted) << c.name;
        EXPECT_EQ(unit.cooldowns.at(attack->id), 2) << c.name;
        EXPECT_EQ(unit.useCounts.at(attack->id), 1) << c.name;
        Actions().DeselectAction(unit);
    }
}

// An unusable action chosen for a player's unit stays current in phase 0 without its animation or
// OnSelected; once usable, the frame selects it.
TEST_F(ActorActionSimulatorTest, UnusableSelectionWaitsInPhaseZero)
{
    Actor& unit = Spawn("crewman");
    Activate(unit);
    script.canPerform["attack"] = false;
    Actions().Update(kFrame); // availability: walk is selected by default
    ASSERT_EQ(unit.GetCurrentActionName(), "walk");
    const ActionPtr attack = unit.FindAction("attack");
    EXPECT_FALSE(attack->available);
    Inputs(unit).clear();
    Actions().SelectAction(unit, *attack);
    EXPECT_EQ(unit.currentAction, attack);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kIdle);
    EXPECT_EQ(script.Count("OnSelected attack"), 0);
    EXPECT_EQ(std::count(Inputs(unit).begin(), Inputs(unit).end(), "aim"), 0);

    script.canPerform["attack"] = true;
    Actions().Update(kFrame);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kSelected);
    EXPECT_EQ(script.Count("OnSelected attack"), 1);
}

// Switching between actions with the same "Select" animation keeps it; to another plays "done".
TEST_F(ActorActionSimulatorTest, SharedSelectAnimationIsKept)
{
    Actor& unit = Spawn("crewman");
    Activate(unit);
    Actions().Update(kFrame);
    Actions().SelectAction(unit, *unit.FindAction("attack"));
    Inputs(unit).clear();
    Actions().SelectAction(unit, *unit.FindAction("shoot"));
    EXPECT_EQ(Inputs(unit), (std::vector<std::string>{"aim"}));
    Inputs(unit).clear();
    Actions().SelectAction(unit, *unit.FindAction("wave"));
    EXPECT_EQ(Inputs(unit), (std::vector<std::string>{"done", "wave"}));
    EXPECT_TRUE(unit.FindAction("wave")->freshSelect == false);
}

struct CancelCase
{
    const char* name;
    const char* action;
    bool plannedPath;
    std::int32_t selectionMode;
    bool consumed;
};

// Cancel deselects; "cancel_or_pause" is consumed only for a walk with a drawn path.
TEST_F(ActorActionSimulatorTest, CancelOrPauseIsConsumedOnlyForAPendingWalk)
{
    const std::vector<CancelCase> cases = {
        {"walk with a path", "walk", true, 0, true},
        {"walk without a path", "walk", false, 0, false},
        {"walk while picking a target", "walk", true, 1, false},
        {"attack", "attack", true, 0, false},
    };
    Actor& unit = Spawn("crewman");
    Activate(unit);
    Actions().RefreshAvailability(unit);
    for (const CancelCase& c : cases) {
        script.plannedPath[c.action] = c.plannedPath;
        world.control.selectionMode = c.selectionMode;
        Actions().SelectAction(unit, *unit.FindAction(c.action));
        ASSERT_EQ(unit.actionPhase, ActorActionSimulator::kSelected) << c.name;
        UserInput input;
        input.GetAction("cancel_or_pause").Press();
        EXPECT_TRUE(Actions().HandleInput(unit, input)) << c.name;
        EXPECT_EQ(unit.currentAction, nullptr) << c.name;
        EXPECT_EQ(input.IsPressed("cancel_or_pause"), !c.consumed) << c.name;
    }
    // While a step runs, cancel is not read at all.
    Actions().SelectAction(unit, *unit.FindAction("attack"));
    world.sequenceQueue.push_back(MakeStep("wait"));
    UserInput input;
    input.GetAction("cancel").Press();
    Actions().HandleInput(unit, input);
    EXPECT_EQ(unit.GetCurrentActionName(), "attack");
}

// CanAct: a unit with nothing left cannot act in battle, but can while roaming if it is ready;
// a blocking performance anywhere makes nobody ready.
TEST_F(ActorActionSimulatorTest, CanActWhileRoamingWithNothingLeft)
{
    Actor& unit = Spawn("crewman");
    Actor& other = Spawn("raider", {3, 0});
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    Actions().UpdateBlocking();
    EXPECT_FALSE(Actions().CanAct(unit));
    session.gameState = GameState::Roaming;
    EXPECT_TRUE(Actions().CanAct(unit));
    unit.locomotion.waitTimer = 0.5f;
    EXPECT_FALSE(Actions().CanAct(unit));
    unit.locomotion.waitTimer = 0.0f;
    session.gameState = GameState::Tactics;
    unit.movementLeft = 0.5f;
    EXPECT_TRUE(Actions().CanAct(unit));
    // "attack" blocks while performed.
    other.currentAction = other.FindAction("attack");
    other.actionPhase = ActorActionSimulator::kPerforming;
    Actions().UpdateBlocking();
    EXPECT_FALSE(Actions().IsReady(unit));
    other.actionPhase = ActorActionSimulator::kIdle;
    other.currentAction.reset();
}

// Triggering an unusable action shows its reason above the unit and nothing else.
TEST_F(ActorActionSimulatorTest, UnusableTriggerShowsItsReason)
{
    TextLooks looks{"interact_failed"};
    Actor& unit = Spawn("crewman");
    Activate(unit);
    const ActionPtr attack = unit.FindAction("attack");
    attack->available = false;
    attack->reason = "no line of fire";
    Actions().TriggerAction(unit.id, attack.get());
    EXPECT_EQ(ShownTexts(world, "interact_failed"), std::vector<std::string>{"no line of fire"});
    EXPECT_EQ(unit.currentAction, nullptr);
    attack->reason.clear();
    Actions().TriggerAction(unit.id, attack.get());
    EXPECT_EQ(ShownTexts(world, "interact_failed").size(), 1u);
    // Usable: selected and triggered.
    attack->available = true;
    Actions().TriggerAction(unit.id, attack.get());
    EXPECT_EQ(script.Count("Trigger attack"), 1);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kSelected);
}

// New actions take ids from the World's counter, never 0.
TEST_F(ActorActionSimulatorTest, AddedActionsTakeFreshIds)
{
    Actor& unit = Spawn("crewman");
    world.nextActionId = 0xFFFFFFFFu;
    Actions().AddAction(unit, mapped_const_string_ref::Intern("melee"));
    EXPECT_EQ(unit.actions.back()->id, 1);
    Actions().AddAction(unit, mapped_const_string_ref::Intern("no such action"));
    EXPECT_EQ(unit.actions.back()->id, 1);
}

} // namespace
} // namespace qrn::test
