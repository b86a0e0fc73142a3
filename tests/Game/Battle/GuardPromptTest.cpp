// Ending a unit's activation the way the player does: the action bar's "end_turn" prompt puts the
// active unit on guard, the guard takes what is left of its turn, and the turn moves on. With
// "Game.ConfirmGuard" the key must be held through the guard's short wait.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/TurnSimulator.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class GuardPromptTest : public TacticsBattle
{
protected:
    GuardPromptTest()
    {
        ActionRegistry::RegisterAll();
        // The fixture scripts "guard"; here it is the real kind (the fixture puts the class back).
        auto& table = TableOf<ActionDefinition>();
        std::static_pointer_cast<ActionDefinition>(
            table.Definitions[static_cast<std::size_t>(table.FindIndex("guard"))])
            ->Class = mapped_const_string_ref::Intern("Guard");
        settings.Declare("Game.ConfirmGuard", "", Variant(true), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        first = &Spawn("crewman", {0, 0});
        second = &Spawn("crewman", {3, 0});
        for (Actor* unit : {first, second}) {
            unit->alerted = true;
            StandIns().turn->ResetTurnResources(*unit);
        }
        world.factionOrder = {kPlayerFaction, kEnemyFaction};
        Activate(*first);
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            clock += kFrame;
            simulator->Update({kFrame, clock, false});
        }
    }
    void Press(bool released = false)
    {
        UserInput input;
        input.GetAction("end_turn").Press();
        if (released)
            input.GetAction("end_turn").bits |= ActionState::Released;
        simulator->HandleInput(input);
    }
    void Release()
    {
        UserInput input;
        input.GetAction("end_turn").bits |= ActionState::Released;
        simulator->HandleInput(input);
    }

    SettingsHandler settings;
    Actor* first = nullptr;
    Actor* second = nullptr;
    double clock = 0.0;
};

// The guard is taken once its wait is over: at once without confirmation, after 0.2 s with it. It
// ends the unit's activation, and the next unit of the turn becomes active.
TEST_F(GuardPromptTest, EndTurnPutsTheUnitOnGuardAndPassesTheTurn)
{
    struct Case
    {
        const char* name;
        bool confirm;
        // Frames after the press in which the guard still waits.
        int waitingFrames;
    };
    for (const Case& c : {Case{"without confirmation", false, 0}, Case{"with confirmation", true, 11}}) {
        SCOPED_TRACE(c.name);
        settings.SetValue("Game.ConfirmGuard", Variant(c.confirm));
        Activate(*first);
        world.sequenceQueue.clear();
        Step();
        ASSERT_EQ(world.GetActiveActor(), first);
        Press();
        ASSERT_EQ(first->GetCurrentActionName(), "guard");
        auto* guard = dynamic_cast<ActionGuard*>(first->currentAction.get());
        ASSERT_NE(guard, nullptr);
        Step(c.waitingFrames);
        EXPECT_EQ(first->actionPhase, ActorActionSimulator::kSelected);
        EXPECT_EQ(first->actionPoints, 1);
        Step();
        EXPECT_EQ(first->actionPoints, 0);
        EXPECT_EQ(first->movementLeft, 0.0f);
        EXPECT_EQ(guard->guardTimer, ActionGuard::kHoldSeconds);
        for (int frame = 0; frame < 120 && world.GetActiveActor() != second; ++frame)
            Step();
        EXPECT_EQ(world.GetActiveActor(), second);
    }
}

// With confirmation on, letting go of the key before the wait is over takes the guard back: the
// unit keeps its turn. A tap with the setting off still stands guard.
TEST_F(GuardPromptTest, LettingGoEarlyTakesTheGuardBackOnlyWhenConfirming)
{
    Step();
    Press();
    Step(3);
    Release();
    Step(20);
    EXPECT_EQ(world.GetActiveActor(), first);
    EXPECT_EQ(first->actionPoints, 1);
    EXPECT_NE(first->GetCurrentActionName(), "guard");

    settings.SetValue("Game.ConfirmGuard", Variant(false));
    Press(true);
    Step();
    EXPECT_EQ(first->actionPoints, 0);
}

// The prompt stays away while something else owns the moment: the press leaves the unit's action
// and resources alone.
TEST_F(GuardPromptTest, EndTurnDoesNothingWhileThePromptIsUnavailable)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"an enemy faction is active", [this] { world.factionIndex = 1; }},
        {"a chosen action waits",
         [this] { ASSERT_TRUE(Actions().TrySelectAction(*first, mapped_const_string_ref::Intern("attack"))); }},
        {"a step is unfinished", [this] { simulator->GetSequenceSimulator().PostWait(5.0f, Entity::ID(), "hold"); }},
        {"the unit is performing", [this] { first->actionPhase = ActorActionSimulator::kPerforming; }},
        {"guard is suppressed", [this] { first->FindAction("guard")->suppressed = true; }},
        {"not in tactics", [this] { session.gameState = GameState::Roaming; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Activate(*first);
        world.sequenceQueue.clear();
        session.gameState = GameState::Tactics;
        Step();
        c.arrange();
        const std::string before = first->GetCurrentActionName().str();
        Press();
        EXPECT_EQ(first->GetCurrentActionName().str(), before);
        EXPECT_EQ(first->actionPoints, 1);
        Actions().DeselectAction(*first);
        first->actionPhase = ActorActionSimulator::kIdle;
    }
}

// Standing guard crouches a unit whose definition asks for it; a unit outside the player's faction
// also turns to face its nearest known target, while the player's units keep their facing.
TEST_F(GuardPromptTest, GuardCrouchesAndAnEnemyTurnsToItsNearestTarget)
{
    struct Case
    {
        const char* unitName;
        bool guardCrouch;
        bool crouched;
        float facing;
    };
    settings.SetValue("Game.ConfirmGuard", Variant(false));
    auto& table = TableOf<ActorDefinition>();
    const auto definition = [&table](const char* name) -> ActorDefinition& {
        return static_cast<ActorDefinition&>(*table.Definitions[static_cast<std::size_t>(table.FindIndex(name))]);
    };
    for (const char* name : {"crewman", "raider"})
        definition(name).DirectionMode = DirectionMode::FlipX;
    const Case cases[] = {
        {"raider", true, true, -1.0f},
        {"raider", false, false, -1.0f},
        {"crewman", true, true, 1.0f},
        {"crewman", false, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unitName) + (c.guardCrouch ? " crouching" : " standing"));
        definition(c.unitName).GuardCrouch = c.guardCrouch;
        Actor& unit = Spawn(c.unitName, {6, 0});
        unit.alerted = true;
        unit.direction = {1.0f, 0.0f};
        // Both crew units stand to its left; the nearer one is the only known target.
        unit.knownTargets.insert(static_cast<std::int32_t>(second->id.value));
        Activate(unit);
        world.sequenceQueue.clear();
        // The first step gives the new unit its actions; an enemy's AI may already guard in it. The
        // player's unit stands guard through the end-turn prompt.
        Step();
        if (unit.faction == kPlayerFaction) {
            Press();
        } else if (unit.actionPoints > 0 && unit.actionPhase == ActorActionSimulator::kIdle) {
            ASSERT_TRUE(Actions().TrySelectAction(unit, mapped_const_string_ref::Intern("guard")));
        }
        for (int frame = 0; frame < 30 && unit.actionPoints > 0; ++frame)
            Step();
        EXPECT_EQ(unit.actionPoints, 0);
        EXPECT_EQ(unit.guarding, c.crouched);
        EXPECT_EQ(unit.direction.x, c.facing);
        simulator->GetEntitySimulator().DestroyEntityImmediate(unit);
        world.turnOrder.pop_back();
    }
}

} // namespace
} // namespace qrn::test
