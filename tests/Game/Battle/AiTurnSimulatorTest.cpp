#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Actions/Action.h"
#include "Game/Battle/AI/OrderCalculator.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace ai_turn_simulator_test {

using OrderScript = std::vector<std::pair<Entity::ID, AIOrder>>;

class ScriptedOrderCalculator : public OrderCalculator
{
public:
    explicit ScriptedOrderCalculator(std::shared_ptr<OrderScript> script) : script_(std::move(script)) {}

    bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) override
    {
        --budget;
        const auto found =
            std::find_if(script_->begin(), script_->end(), [&](const auto& entry) { return entry.first == unit.id; });
        if (found == script_->end()) {
            orders.push_back(AIOrder::Idle());
        } else {
            orders.push_back(found->second);
            script_->erase(found);
        }
        return Complete();
    }

private:
    std::shared_ptr<OrderScript> script_;
};

const std::vector<std::string> kActions = {"walk", "attack", "melee", "guard", "blast", "teleport", "smoke_bomb"};

class AiTurnSimulatorTest : public test::TacticsPartsTest
{
protected:
    AiTurnSimulatorTest()
    {
        for (const std::string& name : kActions)
            test::Define<ActionDefinition>(name);
        AIDefinition& ai = test::Define<AIDefinition>("ai_test");
        ai.MaxTargetRange = 900.0f;
        ai.MaxLastPositions = 2;
        ai.Abilities.push_back({"blast", {}});
        map = &AddMap({"1111112W2222222", "111111222222222", "###############"});
        // Units plan the orders the test scripts for them, in turn; one without any idles.
        standIns->planner.queueBuilder = [script = script_](Actor&, OrderPlanner& planner) {
            planner.QueueBehindFront(std::make_shared<ScriptedOrderCalculator>(script));
        };
        ai_ = &tactics->GetAiTurn();
        // As every frame does before units act: the action driver looks for blocking actions.
        tactics->GetActions().UpdateBlocking();
        // The camera stands far away and moves.
        world.cameraState.lookPoint = {5000.0f, 5000.0f};
        world.cameraState.followFactor = 1.0f;
    }
    ~AiTurnSimulatorTest() override
    {
        test::ClearTable<ActionDefinition>();
        test::ClearTable<AIDefinition>();
    }

    // An AI unit with the actions named (all of them unless told), one action point and movement.
    Actor& AddEnemy(int x, int y, const std::vector<std::string>& actions = kActions,
                    const std::function<void(ActorDefinition&)>& define = {})
    {
        Actor& unit = AddUnit(x, y, "cowbots", [&](ActorDefinition& definition) {
            definition.AI = mapped_const_string_ref::Intern("ai_test");
            if (define)
                define(definition);
        });
        for (const std::string& name : actions)
            unit.actions.push_back(ActionPtr(new Action(TableOf<ActionDefinition>().GetShared(name))));
        unit.actionPoints = 1;
        unit.movementLeft = 4.0f;
        return unit;
    }

    void Order(const Actor& unit, AIOrderKind kind, iVector2 tile, std::int32_t abilityIndex = 0)
    {
        AIOrder order;
        order.kind = kind;
        order.active = true;
        order.targetTile = tile;
        order.abilityIndex = abilityIndex;
        script_->emplace_back(unit.id, order);
    }

    void RunUnit(Actor& unit)
    {
        tactics->GetActions().UpdateBlocking();
        ai_->RunUnit(unit);
    }

    void CameraOn(const Actor& unit) { world.cameraState.lookPoint = standIns->camera->GetActorFocusPoint(unit); }

    // The selected action is done: the unit has none.
    static void FinishAction(Actor& unit)
    {
        unit.currentAction = nullptr;
        unit.actionPhase = 0;
    }

    static fpVector2 CellFoot(int x, int y)
    {
        return {(static_cast<float>(x) + 0.5f) * kTileWidthUnits, static_cast<float>(y + 1) * kTileHeightUnits};
    }

    std::shared_ptr<OrderScript> script_ = std::make_shared<OrderScript>();
    TileMap* map = nullptr;
    AiTurnSimulator* ai_ = nullptr;
};

TEST_F(AiTurnSimulatorTest, AFireOrderWaitsForTheCameraAndAMoveDoesNot)
{
    Actor& shooter = AddEnemy(2, 1);
    Order(shooter, AIOrderKind::Fire, {2, 1});
    RunUnit(shooter);
    RunUnit(shooter);
    EXPECT_EQ(shooter.aiTurnState, 2);
    EXPECT_TRUE(shooter.aiOrder.active);
    EXPECT_EQ(shooter.currentAction, nullptr);
    CameraOn(shooter);
    RunUnit(shooter);
    EXPECT_EQ(shooter.GetCurrentActionName(), "attack");
    EXPECT_FALSE(shooter.aiOrder.active);

    world.cameraState.lookPoint = {5000.0f, 5000.0f};
    Actor& mover = AddEnemy(4, 1);
    Order(mover, AIOrderKind::Move, {7, 1});
    RunUnit(mover);
    EXPECT_EQ(mover.GetCurrentActionName(), "walk");
    EXPECT_FALSE(mover.aiOrder.active);
}

TEST_F(AiTurnSimulatorTest, TheCameraCountsAsReadyWhenStillOrHeldByTheUser)
{
    Actor& still = AddEnemy(2, 1);
    Order(still, AIOrderKind::Melee, {2, 1});
    world.cameraState.followFactor = 0.0f;
    RunUnit(still);
    EXPECT_EQ(still.GetCurrentActionName(), "melee");

    world.cameraState.followFactor = 1.0f;
    world.cameraState.userControl = true;
    Actor& released = AddEnemy(4, 1);
    Order(released, AIOrderKind::Fire, {4, 1});
    RunUnit(released);
    EXPECT_EQ(released.GetCurrentActionName(), "attack");
}

TEST_F(AiTurnSimulatorTest, AFireOrderAtAnotherTileWalksThereFirst)
{
    Actor& unit = AddEnemy(2, 1);
    CameraOn(unit);
    Order(unit, AIOrderKind::Fire, {5, 1});
    RunUnit(unit);
    EXPECT_EQ(unit.GetCurrentActionName(), "walk");
    EXPECT_TRUE(unit.aiOrder.active);
    // Arrived.
    FinishAction(unit);
    unit.SetPosition(CellFoot(5, 1));
    CameraOn(unit);
    RunUnit(unit);
    EXPECT_EQ(unit.GetCurrentActionName(), "attack");
    EXPECT_FALSE(unit.aiOrder.active);
}

// A walk toward the order's tile that spends the unit's last action and movement leaves an order
// that can no longer be carried out: it is dropped, so that the unit counts as idle and the turn
// goes on. A unit still walking keeps its order.
TEST_F(AiTurnSimulatorTest, AnOrderLeftWithoutActionsOrMovementIsDropped)
{
    Actor& unit = AddEnemy(2, 1);
    CameraOn(unit);
    Order(unit, AIOrderKind::Fire, {5, 1});
    RunUnit(unit);
    ASSERT_EQ(unit.GetCurrentActionName(), "walk");
    unit.actionPhase = ActorActionSimulator::kPerforming;
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    RunUnit(unit);
    EXPECT_TRUE(unit.aiOrder.active);

    // The walk ends short of the tile with nothing left.
    FinishAction(unit);
    unit.SetPosition(CellFoot(4, 1));
    RunUnit(unit);
    EXPECT_FALSE(unit.aiOrder.active);
    EXPECT_EQ(unit.currentAction, nullptr);
    EXPECT_TRUE(tactics->IsUnitIdle(unit));
}

// Once its order is carried out the unit guards; with "GuardCameraFocus" only once the camera is
// on it.
TEST_F(AiTurnSimulatorTest, TheUnitGuardsAfterItsOrder)
{
    const auto focus = [](ActorDefinition& definition) { definition.GuardCameraFocus = true; };
    Actor& waiting = AddEnemy(2, 1, kActions, focus);
    Actor& eager = AddEnemy(4, 1);
    for (Actor* unit : {&waiting, &eager}) {
        Order(*unit, AIOrderKind::Move, {7, 1});
        RunUnit(*unit);
        ASSERT_EQ(unit->GetCurrentActionName(), "walk");
        FinishAction(*unit);
        RunUnit(*unit);
    }
    EXPECT_EQ(waiting.currentAction, nullptr);
    EXPECT_EQ(eager.GetCurrentActionName(), "guard");
    CameraOn(waiting);
    RunUnit(waiting);
    EXPECT_EQ(waiting.GetCurrentActionName(), "guard");
}

// An order whose action cannot be selected makes the unit guard; an ability index outside the AI's
// list names no action at all.
TEST_F(AiTurnSimulatorTest, AnOrderThatCannotBeCarriedOutEndsInGuard)
{
    struct Case
    {
        const char* name;
        AIOrderKind kind;
        std::int32_t abilityIndex;
        std::vector<std::string> actions;
        const char* selected;
    };
    const Case cases[] = {
        {"ability in the list", AIOrderKind::Ability, 0, kActions, "blast"},
        {"ability past the list", AIOrderKind::Ability, 1, kActions, "guard"},
        {"negative ability", AIOrderKind::Ability, -1, kActions, "guard"},
        {"no attack action", AIOrderKind::Fire, 0, {"walk", "guard"}, "guard"},
        {"no walk action", AIOrderKind::Flee, 0, {"attack", "guard"}, "guard"},
        {"idle", AIOrderKind::Idle, 0, kActions, "guard"},
    };
    int x = 0;
    for (const Case& c : cases) {
        Actor& unit = AddEnemy(x, 1, c.actions);
        Order(unit, c.kind, {x, 1}, c.abilityIndex);
        ++x;
        CameraOn(unit);
        RunUnit(unit);
        EXPECT_EQ(unit.GetCurrentActionName(), c.selected) << c.name;
        EXPECT_FALSE(unit.aiOrder.active) << c.name;
    }
}

// A unit that cannot guard once its order is done ends its turn, with its action points and
// movement left, so the faction's turn goes on.
TEST_F(AiTurnSimulatorTest, AUnitWithoutGuardEndsItsTurnAfterItsOrder)
{
    for (const AIOrderKind kind : {AIOrderKind::Idle, AIOrderKind::Fire}) {
        Actor& unit = AddEnemy(static_cast<int>(kind), 1, {"walk", "melee"});
        Order(unit, kind, {static_cast<int>(kind), 1});
        CameraOn(unit);
        RunUnit(unit);
        EXPECT_EQ(unit.currentAction, nullptr);
        EXPECT_FALSE(unit.aiOrder.active);
        EXPECT_TRUE(TurnSimulator::HasNothingLeft(unit));
        EXPECT_FALSE(tactics->GetActions().CanAct(unit));
    }
}

// A unit learns the hostile units of its room whatever stands between, and those of other rooms
// only through a clear line of fire, all within its range.
TEST_F(AiTurnSimulatorTest, KnownTargetsComeByRoomAndByLineOfFire)
{
    Actor& unit = AddEnemy(1, 1);
    Actor& sameRoomBlocked = AddUnit(4, 1, "crew");
    Actor& otherRoomClear = AddUnit(7, 1, "crew");
    // Above the row, behind the wall cell at (7, 0).
    Actor& otherRoomBlocked = AddUnit(8, 0, "crew");
    Actor& outOfRange = AddUnit(14, 1, "crew");
    Actor& friendInRoom = AddUnit(3, 1, "cowbots");
    ai_->UpdateKnownTargets(unit);
    const auto known = [&](const Actor& other) {
        return unit.knownTargets.Contains(static_cast<std::int32_t>(other.id.value));
    };
    EXPECT_TRUE(known(sameRoomBlocked));
    EXPECT_TRUE(known(otherRoomClear));
    EXPECT_FALSE(known(otherRoomBlocked));
    EXPECT_FALSE(known(outOfRange));
    EXPECT_FALSE(known(friendInRoom));
}

TEST_F(AiTurnSimulatorTest, RevealingTellsAlertedEnemiesAndReinforcementsLearnTheirFoes)
{
    Actor& crew = AddUnit(2, 1, "crew");
    Actor& alerted = AddEnemy(5, 1);
    alerted.alerted = true;
    Actor& calm = AddEnemy(7, 1);
    Actor& ally = AddUnit(9, 1, "crew");
    ally.alerted = true;
    ai_->RevealToEnemies(crew.id);
    ai_->RevealToEnemies(Entity::ID(9999));
    const auto key = static_cast<std::int32_t>(crew.id.value);
    EXPECT_TRUE(alerted.knownTargets.Contains(key));
    EXPECT_EQ(alerted.knownTargets.size(), 1u);
    EXPECT_FALSE(calm.knownTargets.Contains(key));
    EXPECT_FALSE(ally.knownTargets.Contains(key));

    Actor& reinforcement = AddEnemy(12, 1);
    standIns->combat->RevealActorsTo(reinforcement);
    EXPECT_TRUE(reinforcement.knownTargets.Contains(key));
    EXPECT_TRUE(reinforcement.knownTargets.Contains(static_cast<std::int32_t>(ally.id.value)));
    EXPECT_FALSE(reinforcement.knownTargets.Contains(static_cast<std::int32_t>(calm.id.value)));
    EXPECT_EQ(reinforcement.knownTargets.size(), 2u);
}

TEST_F(AiTurnSimulatorTest, EscapingRemembersTheLastTilesUpToTheLimit)
{
    Actor& unit = AddEnemy(2, 1, {"smoke_bomb"});
    ai_->TryEscape(unit);
    EXPECT_EQ(unit.GetCurrentActionName(), "smoke_bomb");
    EXPECT_EQ(unit.lastPositions, (std::vector<iVector2>{{2, 1}}));
    // Newest first; the oldest goes once the list holds more than two.
    for (int x : {4, 6}) {
        FinishAction(unit);
        unit.SetPosition(CellFoot(x, 1));
        ai_->TryEscape(unit);
    }
    EXPECT_EQ(unit.lastPositions, (std::vector<iVector2>{{6, 1}, {4, 1}}));

    // Without a limit the list is left alone.
    Actor& forgetful = AddEnemy(8, 1, {"teleport"}, [](ActorDefinition& definition) {
        definition.AI = mapped_const_string_ref::Intern("ai_none");
    });
    test::Define<AIDefinition>("ai_none").MaxLastPositions = 0;
    forgetful.lastPositions = {{1, 1}};
    ai_->TryEscape(forgetful);
    EXPECT_EQ(forgetful.GetCurrentActionName(), "teleport");
    EXPECT_EQ(forgetful.lastPositions, (std::vector<iVector2>{{1, 1}}));
}

TEST_F(AiTurnSimulatorTest, AFlippingUnitFacesItsNearestTargetUnlessStraightAboveIt)
{
    Actor& unit =
        AddEnemy(5, 1, kActions, [](ActorDefinition& definition) { definition.DirectionMode = DirectionMode::FlipX; });
    Actor& left = AddUnit(2, 1, "crew");
    Actor& above = AddUnit(5, 0, "crew");
    unit.direction = {1.0f, 0.0f};
    unit.knownTargets.insert(static_cast<std::int32_t>(above.id.value));
    ai_->FaceNearestTarget(unit);
    EXPECT_FLOAT_EQ(unit.direction.x, 1.0f);
    unit.knownTargets.clear();
    unit.knownTargets.insert(static_cast<std::int32_t>(left.id.value));
    ai_->FaceNearestTarget(unit);
    EXPECT_FLOAT_EQ(unit.direction.x, -1.0f);

    // A rotating unit is left alone.
    Actor& turret = AddEnemy(7, 1);
    turret.direction = {1.0f, 0.0f};
    turret.knownTargets.insert(static_cast<std::int32_t>(left.id.value));
    ai_->FaceNearestTarget(turret);
    EXPECT_FLOAT_EQ(turret.direction.x, 1.0f);
}

} // namespace ai_turn_simulator_test
} // namespace qrn
