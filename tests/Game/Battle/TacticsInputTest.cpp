// The player's input for the active unit: with "AimOnEnemyClick" a click on an enemy chooses the
// attack that fits and aims it; and the object a click on a tile would use.
#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/FireActionBattle.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

class TacticsInputTest : public TacticsBattle
{
protected:
    TacticsInputTest()
    {
        // Bodies the click's query finds around the units' positions.
        for (const char* name : {"crewman", "raider"})
            const_cast<ActorDefinition&>(ActorDefinition::Get(name)).CollisionBox = {-30.0f, -50.0f, 60.0f, 60.0f};
        menu = &Define<MenuDefinition>("default");
        menu->AimOnEnemyClick = true;
    }
    ~TacticsInputTest() override { ClearTable<MenuDefinition>(); }

    // A click on the target through the cursor's hover point.
    void ClickOn(const Actor& target)
    {
        BattleControlState& control = world.control;
        control.hoverMode = true;
        control.hoverValid = true;
        control.hoverPoint = target.GetPosition();
        control.hoverTile = target.GetTilePosition();
        UserInput input;
        Tactics().HandleInput(input);
    }

    // Ends a case: its units go and the control state and suppressed actions are reset.
    void Forget(Actor& unit, Actor& target)
    {
        world.control = BattleControlState();
        world.suppressedActions.clear();
        for (Actor* gone : {&unit, &target}) {
            gone->currentAction.reset();
            gone->actionPhase = ActorActionSimulator::kIdle;
            simulator->GetEntitySimulator().DestroyEntityImmediate(*gone);
        }
        simulator->GetEntitySimulator().ProcessDestroyQueue();
        world.turnOrder.clear();
    }

    MenuDefinition* menu = nullptr;
};

struct ClickCase
{
    const char* name;
    const char* target; // its unit definition
    bool alerted;
    bool beside;     // in the clicking unit's adjacent-enemy list
    bool suppressed; // "attack" suppressed in the World
    bool switchOn;
    const char* chosen; // the clicking unit's action afterwards
    bool aims;
};

// An alerted enemy beside the unit is met with "melee"; one further away is attacked, the attack
// triggered and aimed at the point clicked, and the camera let go. An enemy not alerted, a unit of
// the player's own, a suppressed attack or the switch off choose nothing.
TEST_F(TacticsInputTest, AClickOnAnEnemyChoosesAndAimsTheAttack)
{
    const ClickCase cases[] = {
        {"alerted enemy afar", "raider", true, false, false, true, "attack", true},
        {"alerted enemy beside", "raider", true, true, false, true, "melee", false},
        {"enemy not alerted", "raider", false, false, false, true, "", false},
        {"own unit", "crewman", true, false, false, true, "", false},
        {"attack suppressed", "raider", true, false, true, true, "", false},
        {"switch off", "raider", true, false, false, false, "", false},
    };
    for (const ClickCase& c : cases) {
        Actor& unit = Spawn("crewman");
        Actor& target = Spawn(c.target, {3, 0});
        Activate(unit);
        for (const ActionPtr& action : unit.actions)
            action->available = true;
        target.alerted = c.alerted;
        if (c.beside)
            unit.meleeTargets.push_back(static_cast<std::int32_t>(target.id.value));
        if (c.suppressed)
            world.suppressedActions.insert(mapped_const_string_ref::Intern("attack"));
        menu->AimOnEnemyClick = c.switchOn;
        script.calls.clear();

        ClickOn(target);
        EXPECT_EQ(unit.GetCurrentActionName(), c.chosen) << c.name;
        EXPECT_EQ(script.Count("Trigger attack"), c.aims ? 1 : 0) << c.name;
        EXPECT_EQ(unit.targetFlag, c.aims) << c.name;
        EXPECT_EQ(world.control.cameraReleased, c.aims) << c.name;
        EXPECT_FLOAT_EQ(world.control.aimClickHoldSeconds, c.aims ? 1.0f : 0.0f) << c.name;
        if (c.aims) {
            EXPECT_FLOAT_EQ(unit.aimValues[0], target.GetPosition().x) << c.name;
            EXPECT_FLOAT_EQ(unit.aimValues[1], target.GetPosition().y) << c.name;
        }

        Forget(unit, target);
    }
}

// A pointer click (not the cursor's hover) on an enemy aims only once the HUD's pointer timer has
// run out: the click that a HUD button took is not the battle's.
TEST_F(TacticsInputTest, APointerClickIsIgnoredWhileTheHudPointerTimerRuns)
{
    const struct
    {
        float timer;
        bool aims;
    } cases[] = {{1.0f, false}, {0.01f, false}, {0.0f, true}};
    for (const auto& c : cases) {
        // Steps the last case's units left would hold the trigger back.
        world.sequenceQueue.clear();
        Actor& unit = Spawn("crewman");
        Actor& target = Spawn("raider", {3, 0});
        Activate(unit);
        for (const ActionPtr& action : unit.actions)
            action->available = true;
        target.alerted = true;
        script.calls.clear();
        world.hudPointerTimer = c.timer;

        UserInput input;
        input.pointerActive = true;
        input.pointerX = target.GetPosition().x;
        input.pointerY = target.GetPosition().y;
        Tactics().HandleInput(input);
        EXPECT_EQ(script.Count("Trigger attack"), c.aims ? 1 : 0) << c.timer;
        EXPECT_EQ(unit.targetFlag, c.aims) << c.timer;
        EXPECT_FLOAT_EQ(world.hudPointerTimer, c.timer) << "input does not count it down";

        Forget(unit, target);
    }
}

// The pointer is read through the battle camera's view: with the camera moved and zoomed, a click
// where the enemy shows on screen aims at the enemy, and the fire actions' pointer is that point
// of the world too.
TEST_F(TacticsInputTest, APointerClickIsReadThroughTheBattleCamera)
{
    Actor& unit = Spawn("crewman");
    Actor& target = Spawn("raider", {3, 0});
    Activate(unit);
    for (const ActionPtr& action : unit.actions)
        action->available = true;
    target.alerted = true;
    script.calls.clear();
    Camera2D& camera = world.camera;
    camera.viewport = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
    camera.scale = 0.5f;
    camera.position = target.GetPosition() + fpVector2(300.0f, 100.0f);
    camera.UpdateTransform();
    const fpVector2 shown = camera.view.TransformPoint(target.GetPosition());
    ASSERT_GT((shown - target.GetPosition()).Length(), 100.0f) << "the screen point is not the world point";

    UserInput input;
    input.pointerActive = true;
    input.pointerX = shown.x;
    input.pointerY = shown.y;
    const fpVector2 pointer = FireActionBattle(world, *simulator, Tactics()).GetPointerWorld(input);
    EXPECT_NEAR(pointer.x, target.GetPosition().x, 0.01f);
    EXPECT_NEAR(pointer.y, target.GetPosition().y, 0.01f);
    Tactics().HandleInput(input);
    EXPECT_EQ(script.Count("Trigger attack"), 1);
    EXPECT_TRUE(unit.targetFlag);
    EXPECT_NEAR(unit.aimValues[0], target.GetPosition().x, 0.01f);
    EXPECT_NEAR(unit.aimValues[1], target.GetPosition().y, 0.01f);

    world.camera = Camera2D();
    Forget(unit, target);
}

// The timer falls by the step time, only while no sequence step is unfinished, and stops at 0.
TEST_F(TacticsInputTest, TheHudPointerTimerCountsDownWhileNoStepIsUnfinished)
{
    const struct
    {
        float dt;
        bool stepUnfinished;
        float after;
    } steps[] = {{0.25f, false, 0.75f}, {0.25f, true, 0.75f}, {0.5f, false, 0.25f}, {0.5f, false, 0.0f}};
    world.hudPointerTimer = 1.0f;
    for (const auto& step : steps) {
        // Only the step of the row counts: the update may post steps of its own.
        world.sequenceQueue.clear();
        if (step.stepUnfinished)
            world.sequenceQueue.push_back(MakeStep("wait"));
        Tactics().Update(step.dt);
        EXPECT_FLOAT_EQ(world.hudPointerTimer, step.after) << step.dt << " " << step.stepUnfinished;
    }
    world.sequenceQueue.clear();
}

// The object to use on a tile: of those the unit may interact with (asked as a test), the one of
// highest "Priority"; the unit itself is never one, and an empty tile has none.
TEST_F(TacticsInputTest, TheInteractableOfATileIsTheUsableOneOfHighestPriority)
{
    for (const auto& [name, priority] : {std::pair{"lever", 1}, std::pair{"crate", 3}, std::pair{"console", 5}}) {
        GameObjectDefinition& object = Define<GameObjectDefinition>(name);
        object.Priority = priority;
        object.CollisionBox = {-30.0f, -50.0f, 60.0f, 60.0f};
        object.CollisionType = CollisionType::Interactable;
        object.InteractionType = InteractionTriggers::Use;
        object.InteractionFunction = InteractionFunction::Generic;
    }
    const fpVector2 middle(2.5f * kTileWidthUnits, 0.5f * kTileHeightUnits);
    GameObject* console = nullptr;
    std::vector<GameObject*> objects;
    for (const char* name : {"lever", "crate", "console"}) {
        console = simulator->GetEntitySimulator().SpawnGameObject(middle, name, false);
        ASSERT_NE(console, nullptr) << name;
        objects.push_back(console);
    }
    Actor& unit = Spawn("crewman", {2, 0});
    // Everything answers yes but the console, which is switched off.
    console->interaction.Enabled = false;

    GameObject* found = Tactics().FindInteractableAtTile({2, 0}, unit);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetDefinition().Name, "crate");
    // None is used.
    for (const GameObject* object : objects)
        EXPECT_EQ(object->interaction.useCount, 0) << object->GetDefinition().Name.c_str();
    EXPECT_EQ(Tactics().FindInteractableAtTile({5, 0}, unit), nullptr);
    // Standing on the same tile, the object's pivot finds it as well.
    EXPECT_EQ(Tactics().FindInteractableAtObject(*found, unit), found);
    ClearTable<GameObjectDefinition>();
}

} // namespace
} // namespace qrn::test
