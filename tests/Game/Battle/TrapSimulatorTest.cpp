// Traps: counting revealed rounds, firing at the delay, the camera step near the player's units,
// a skipped step and a trap gone before its step plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/TrapSimulator.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace trap_simulator_test {

class TrapSimulatorTest : public TacticsPartsTest
{
protected:
    TrapSimulatorTest() : map(AddMap({"1111111111", "1111111111"})) { Define<ProjectileDefinition>("dart"); }
    ~TrapSimulatorTest() override
    {
        ClearTable<GameObjectDefinition>();
        ClearTable<ProjectileDefinition>();
    }

    TrapSimulator& Traps() { return simulator.GetTrapSimulator(); }

    // A trap of its own kind on the bottom row, listed with the map.
    GameObject& Trap(int x, std::int32_t delay, float focusRange = 0.0f)
    {
        const std::string kind = "trap_" + std::to_string(x);
        GameObjectDefinition& definition = Define<GameObjectDefinition>(kind);
        definition.CollisionBox = {-50.0f, -30.0f, 100.0f, 30.0f};
        definition.TrapProjectile = mapped_const_string_ref::Intern("dart");
        definition.TrapUpdateRoundDelay = delay;
        definition.TrapFocusRange = focusRange;
        const fpVector2 foot{(static_cast<float>(x) + 0.5f) * kTileWidthUnits, 2.0f * kTileHeightUnits};
        GameObject* trap = simulator.GetEntitySimulator().SpawnGameObject(foot, kind, false);
        trap->trapRound = 0;
        map.TrapObjectIds.push_back(static_cast<std::int32_t>(trap->id.value));
        return *trap;
    }

    // Darts fired so far.
    std::size_t Darts()
    {
        simulator.GetEntitySimulator().ProcessPendingEntities();
        return world.registry.View(EntityType::Projectile).size();
    }

    SequenceTriggerTrap* FirstTriggerStep()
    {
        for (const auto& step : world.sequenceQueue) {
            if (!step->done && step->key == "triggerTrap")
                return static_cast<SequenceTriggerTrap*>(step.get());
        }
        return nullptr;
    }

    TileMap& map;
};

// Delay 1 and delay 0 both fire at every round; a longer delay counts up to it and starts over.
TEST_F(TrapSimulatorTest, ATrapFiresWhenItsRoundCountReachesTheDelay)
{
    struct Case
    {
        std::int32_t delay;
        std::vector<std::size_t> dartsAfterEachRound;
    };
    const Case cases[] = {{1, {1, 2, 3, 4}}, {0, {1, 2, 3, 4}}, {-2, {1, 2, 3, 4}}, {3, {0, 0, 1, 1, 1, 2}}};
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        map.TrapObjectIds.clear();
        GameObject& trap = Trap(x++, c.delay);
        const std::size_t before = Darts();
        for (std::size_t round = 0; round < c.dartsAfterEachRound.size(); ++round) {
            Traps().OnNewRound();
            EXPECT_EQ(Darts() - before, c.dartsAfterEachRound[round]) << "round " << round;
        }
        EXPECT_TRUE(PendingKeys().empty());
        EXPECT_LT(trap.trapRound, std::max(c.delay, 1));
    }
}

// A trap whose tile is under the fog of war does not count; it resumes where it was once seen.
TEST_F(TrapSimulatorTest, AFoggedTrapDoesNotCountRounds)
{
    GameObject& trap = Trap(4, 2);
    Traps().OnNewRound();
    EXPECT_EQ(trap.trapRound, 1);
    Hide(map, 4, 1);
    Traps().OnNewRound();
    Traps().OnNewRound();
    EXPECT_EQ(trap.trapRound, 1);
    EXPECT_EQ(Darts(), 0u);
    map.GetActiveLayer().CellAt(4, 1) |= cell::kRevealed;
    Traps().OnNewRound();
    EXPECT_EQ(Darts(), 1u);
    EXPECT_EQ(trap.trapRound, 0);
}

// The round change of the turn member counts the traps.
TEST_F(TrapSimulatorTest, TheNextRoundCountsTheTraps)
{
    GameObject& trap = Trap(4, 5);
    simulator.GetTurnSimulator().PostNextRound();
    EXPECT_EQ(trap.trapRound, 1);
}

// Near a player unit the firing waits for its camera step: it fires once the camera has been at
// the trap for the trigger time and the step ends after the linger time.
TEST_F(TrapSimulatorTest, NearAPlayerUnitTheFiringIsShownThroughItsStep)
{
    const Constants& constants = Constants::GetDefault();
    GameObject& trap = Trap(4, 1, 250.0f);
    AddUnit(9, 1, "pirates");
    Traps().OnNewRound();
    EXPECT_EQ(Darts(), 1u) << "no player unit near: fired at once";
    AddUnit(6, 1, "crew");
    Traps().OnNewRound();
    EXPECT_EQ(Darts(), 1u);
    SequenceTriggerTrap* step = FirstTriggerStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->trap, trap.id);
    EXPECT_EQ(trap.trapRound, 0);

    step->camera.linger = constants.TrapCameraTriggerTime;
    Traps().Update();
    EXPECT_EQ(Darts(), 1u);
    step->camera.linger = constants.TrapCameraTriggerTime + 0.01f;
    Traps().Update();
    Traps().Update();
    EXPECT_EQ(Darts(), 2u);
    EXPECT_TRUE(step->triggered);
    EXPECT_FALSE(step->done);
    step->camera.linger = constants.TrapCameraTriggerTime + constants.TrapCameraLingerTime;
    Traps().Update();
    EXPECT_TRUE(step->done);
}

// Out of range, or with no range, the trap fires at once.
TEST_F(TrapSimulatorTest, NeedsTriggerStepOnlyWithinTheFocusRange)
{
    GameObject& near = Trap(4, 1, 250.0f);
    GameObject& unranged = Trap(5, 1, 0.0f);
    GameObject& far = Trap(8, 1, 150.0f);
    AddUnit(5, 1, "crew");
    EXPECT_TRUE(Traps().NeedsTriggerStep(near));
    EXPECT_FALSE(Traps().NeedsTriggerStep(unranged));
    EXPECT_FALSE(Traps().NeedsTriggerStep(far));
}

// A skipped step fires in that frame and ends; a trap gone before its step plays is not fired,
// and its step still ends. Several steps play in list order.
TEST_F(TrapSimulatorTest, ASkippedStepFiresAtOnceAndAGoneTrapEndsItsStep)
{
    GameObject& first = Trap(3, 1, 1000.0f);
    GameObject& second = Trap(6, 1, 1000.0f);
    AddUnit(4, 1, "crew");
    Traps().OnNewRound();
    std::vector<Entity::ID> order;
    for (const auto& step : world.sequenceQueue)
        order.push_back(static_cast<SequenceTriggerTrap&>(*step).trap);
    EXPECT_EQ(order, (std::vector<Entity::ID>{first.id, second.id}));

    SequenceTriggerTrap* step = FirstTriggerStep();
    step->skip = true;
    Traps().Update();
    EXPECT_EQ(Darts(), 1u);
    EXPECT_TRUE(step->done);

    simulator.GetEntitySimulator().DestroyEntityImmediate(second);
    simulator.GetEntitySimulator().ProcessDestroyQueue();
    step = FirstTriggerStep();
    ASSERT_NE(step, nullptr);
    step->camera.linger = 100.0f;
    Traps().Update();
    EXPECT_TRUE(step->done);
    EXPECT_EQ(Darts(), 1u);
}

} // namespace trap_simulator_test
} // namespace qrn::test
