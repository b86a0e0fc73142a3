/*
 * Runs the order planner with the real calculators over one small fixed map and checks which
 * orders come out and when. The fixture sets the weights and places the units; a test then calls
 * ChooseAIOrder until the planner reports a choice and reads the sorted orders back. Planning is
 * spread over several calls and the planner keeps its state between them, so a test that plans
 * again after changing a setting resets it first. The last test reaches the same planner through
 * the turn simulator instead of calling it directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/TacticsController.h"
#include "tests/Game/Battle/AI/AIBattleSupport.h"

namespace qrn {
namespace enemy_decision_test {

// One enemy, two crew and a cover between them: the whole planner over the real calculators.
class EnemyDecisionTest : public test::AIBattle
{
protected:
    EnemyDecisionTest()
    {
        ai->OrderVariance = 1.0f;
        ai->IdleOrderBaseWeight.Constant = 1.0f;
        ai->AttackOrderBaseWeight.Constant = 6.0f;
        ai->FleeOrderBaseWeight.Constant = 2.0f;
        // A constant and a linear part: at a value of 5 the term adds 3.0 - 0.2 * 5 = 2.0.
        ai->ApproachOrderBaseWeight = {"approach", 3.0f, -0.2f};
        AddSolidMap({"............", "############"});
        enemy = &AddEnemy(2, 0);
        GiveActions(*enemy, {"walk", "attack", "guard"});
        enemy->alerted = true;
        enemy->actionPoints = 1;
        enemy->movementLeft = 4.0f;
        near = &AddCrew(6, 0);
        far = &AddCrew(10, 0);
        AddCover(4, 0);
    }

    // Planning calls until an order is chosen, at most `limit`; 0 when none was.
    std::int32_t ChooseToEnd(std::int32_t limit = 200)
    {
        for (std::int32_t call = 1; call <= limit; ++call) {
            ChooseAIOrder(*enemy, planner());
            if (planner().HasChosenOrder())
                return call;
        }
        return 0;
    }

    OrderPlanner& planner() { return standIns->planner; }
    // Valid only once a choice exists and the list is not empty, since the index is used
    // unchecked. The reference points into the planner's own list, so it must not be kept past a
    // reset or an applied order.
    const AIOrder& Chosen() { return planner().GetOrders()[static_cast<std::size_t>(planner().GetChosen())]; }

    Actor* enemy = nullptr;
    Actor* near = nullptr;
    Actor* far = nullptr;
};

TEST_F(EnemyDecisionTest, NothingIsChosenOnTheFirstCallsThenAPlannedOrder)
{
    planner().Reset();
    ChooseAIOrder(*enemy, planner());
    EXPECT_FALSE(planner().HasChosenOrder());
    // The call above already counted, so the planner's total is one higher: if the loop ends on
    // its 6th call, GetCalls gives 7.
    const std::int32_t calls = ChooseToEnd();
    ASSERT_GT(calls, 0);
    EXPECT_EQ(planner().GetCalls(), calls + 1);
    const std::vector<AIOrder>& orders = planner().GetOrders();
    ASSERT_FALSE(orders.empty());
    // The comparison is strict, so equal scores pass in either order.
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end(),
                               [](const AIOrder& a, const AIOrder& b) { return a.score > b.score; }));
    // An alerted walker that can shoot gets fire, flee and idle candidates.
    for (const AIOrderKind kind : {AIOrderKind::Fire, AIOrderKind::Flee, AIOrderKind::Idle}) {
        EXPECT_TRUE(std::any_of(orders.begin(), orders.end(), [&](const AIOrder& o) { return o.kind == kind; }))
            << WordOf(kind);
    }
    for (const AIOrder& order : orders) {
        EXPECT_TRUE(order.active);
        if (order.kind == AIOrderKind::Fire) {
            EXPECT_TRUE(order.targetId == near->id || order.targetId == far->id);
        }
    }
}

TEST_F(EnemyDecisionTest, SeedsOneToThreeChooseTheirRecordedOrders)
{
    struct Case
    {
        std::uint32_t seed;
        AIOrderKind kind;
        // The tile the unit fires from. (5, 0) lies just past the cover in column 4, three columns
        // from the start in column 2 and one short of the nearer crew member in column 6.
        iVector2 tile;
        bool targetsNear;
    };
    const Case cases[] = {
        {1, AIOrderKind::Fire, {5, 0}, true},
        {2, AIOrderKind::Fire, {5, 0}, true},
        {3, AIOrderKind::Fire, {5, 0}, true},
    };
    for (const Case& c : cases) {
        // Assigning to the fixture's generator restarts its draws, so a case does not depend on
        // how many draws the earlier ones spent.
        random = Random(c.seed, c.seed ^ 0x9e3779b9u);
        planner().Reset();
        ASSERT_GT(ChooseToEnd(), 0) << c.seed;
        const AIOrder& order = Chosen();
        EXPECT_EQ(order.kind, c.kind) << c.seed << " " << WordOf(order.kind);
        EXPECT_EQ(order.targetTile, c.tile) << c.seed << " " << order.targetTile.x << "," << order.targetTile.y;
        EXPECT_EQ(order.targetId, c.targetsNear ? near->id : far->id) << c.seed << " " << order.targetId.value;
    }
}

TEST_F(EnemyDecisionTest, AnUnalertedUnitPlansOnlyFleeAndIdle)
{
    enemy->alerted = false;
    planner().Reset();
    ASSERT_GT(ChooseToEnd(), 0);
    std::vector<AIOrderKind> kinds;
    for (const AIOrder& order : planner().GetOrders())
        kinds.push_back(order.kind);
    // The planner lists orders by score; sorting by enum value makes the check independent of
    // that. Whole lists are compared, so a second order of either kind would fail too.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<AIOrderKind>{AIOrderKind::Idle, AIOrderKind::Flee}));
}

TEST_F(EnemyDecisionTest, AChargingUnitGetsOneFireOrderOnItsTile)
{
    enemy->charging = true;
    enemy->chargeAngle = 0.7f;
    planner().Reset();
    // The charged shot needs no calculator: the first call ends planning.
    EXPECT_EQ(ChooseToEnd(), 1);
    ASSERT_EQ(planner().GetOrders().size(), 1u);
    const AIOrder& order = planner().GetOrders()[0];
    EXPECT_EQ(order.kind, AIOrderKind::Fire);
    EXPECT_EQ(order.targetTile, enemy->GetTilePosition());
    EXPECT_FLOAT_EQ(order.aimAngle, 0.7f);
    EXPECT_FALSE(order.targetId.IsValid());
    EXPECT_FLOAT_EQ(order.score, ai->AttackOrderBaseWeight.Constant);

    // Without an attack weight the charge gives no shot, and planning runs as usual.
    ai->AttackOrderBaseWeight = {};
    // The unit is still charging, so the emptied weight alone makes the difference. The finished
    // plan has to be cleared before the planner can build another.
    planner().Reset();
    ASSERT_GT(ChooseToEnd(), 0);
    for (const AIOrder& planned : planner().GetOrders())
        EXPECT_NE(planned.kind, AIOrderKind::Fire);
}

TEST_F(EnemyDecisionTest, TheAiTurnDriverAppliesThePlannedOrder)
{
    // Declared before the connection whose handler captures it by reference, so it is destroyed
    // after it.
    std::int32_t applied = 0;
    EventConnection counted = planner().orderApplied.Connect([&](const Actor& unit, std::int32_t calls) {
        EXPECT_EQ(&unit, enemy);
        EXPECT_GT(calls, 1);
        ++applied;
    });
    // Each pass stands for one frame, with blocking actions updated before the unit runs. The
    // limit of 200 keeps a stalled turn from hanging the test; the state check below then fails
    // instead.
    for (int frame = 0; frame < 200 && enemy->aiTurnState != 2; ++frame) {
        tactics->GetActions().UpdateBlocking();
        tactics->GetAiTurn().RunUnit(*enemy);
    }
    EXPECT_EQ(enemy->aiTurnState, 2);
    EXPECT_EQ(applied, 1);
    // Applying resets the planner for the next unit.
    EXPECT_FALSE(planner().HasChosenOrder());
    EXPECT_TRUE(planner().GetOrders().empty());
}

} // namespace enemy_decision_test
} // namespace qrn
