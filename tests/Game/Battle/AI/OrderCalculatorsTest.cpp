#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/AI/AdvancedApproachOrderCalculator.h"
#include "Game/Battle/AI/ApproachOrderCalculator.h"
#include "Game/Battle/AI/ApproachTiles.h"
#include "Game/Battle/AI/AttackOrdersCalculator.h"
#include "Game/Battle/AI/FleeOrdersCalculator.h"
#include "Game/Battle/AI/IdleOrderCalculator.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/AI/PrepareAttackOrdersCalculator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Targeting.h"
#include "tests/Game/Battle/AI/AIBattleSupport.h"

namespace qrn {
namespace order_calculators_test {

class OrderCalculatorsTest : public test::AIBattle
{
protected:
    // Runs the calculator alone until planning ends; the orders best first.
    std::vector<AIOrder> RunAlone(Actor& unit, std::shared_ptr<OrderCalculator> calculator)
    {
        planner.queueBuilder = [calculator](Actor&, OrderPlanner& p) { p.QueueBehindFront(calculator); };
        for (int call = 0; call < 200; ++call) {
            if (planner.Plan(unit))
                return planner.GetOrders();
        }
        ADD_FAILURE() << "planning did not end";
        return {};
    }

    std::vector<iVector2> Reachable(Actor& unit, float budget)
    {
        std::vector<iVector2> tiles;
        simulator.GetLocomotionSimulator().GetReachableTiles(unit, unit.GetTilePosition(), 0.0f, budget, tiles);
        return tiles;
    }

    OrderPlanner planner{&simulator, world};
};

// Flee: lower exposure wins even nearer the enemy; among equals the farther tile, and of two
// equally far tiles the later one.
TEST_F(OrderCalculatorsTest, FleePrefersLowExposureThenDistanceThenTheLaterTile)
{
    ai->FleeOrderBaseWeight.Constant = 1.0f;
    AddSolidMap({"..........", "##########"});
    auto cover = std::make_shared<GameObjectDefinition>();
    cover->SpecialType = SmartObjectType::Cover;
    cover->CollisionType = CollisionType::CoverHard;
    cover->CollisionBox = {-50.0f, -50.0f, 100.0f, 50.0f};
    auto made = std::make_unique<GameObject>(0, cover);
    made->SetPosition({5.5f * kTileWidthUnits, 1.0f * kTileHeightUnits});
    made->pivot = {0.5f, 1.0f};
    made->id = world.TakeEntityId();
    GameObject& crate = *made.release();
    world.registry.Register(crate);
    simulator.GetPhysicsSimulator().CreateBody(crate);

    // Behind the crate (tile 6) the crew on the far left is covered; tiles 7 to 9 are farther but open.
    Actor& runner = AddEnemy(8, 0);
    GiveActions(runner, {"walk"});
    AddCrew(0, 0);
    std::vector<AIOrder> orders = RunAlone(runner, std::make_shared<FleeOrdersCalculator>());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, AIOrderKind::Flee);
    EXPECT_EQ(orders[0].targetTile, iVector2(6, 0));
}

// All tiles open: the farthest from the crew wins.
TEST_F(OrderCalculatorsTest, FleeTakesTheFarthestOfEquallyExposedTiles)
{
    ai->FleeOrderBaseWeight.Constant = 1.0f;
    AddSolidMap({"..........", "##########"});
    Actor& runner = AddEnemy(3, 0);
    GiveActions(runner, {"walk"});
    AddCrew(0, 0);
    std::vector<AIOrder> orders = RunAlone(runner, std::make_shared<FleeOrdersCalculator>());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].targetTile, iVector2(9, 0));
}

// Tiles 0 and 8 lie four tiles from the crew on either side: the later of them in the search wins.
TEST_F(OrderCalculatorsTest, FleeTakesTheLaterOfTwoEquallyGoodTiles)
{
    ai->FleeOrderBaseWeight.Constant = 1.0f;
    AddSolidMap({".........", "#########"});
    Actor& runner = AddEnemy(2, 0);
    GiveActions(runner, {"walk"});
    AddCrew(4, 0);
    const std::vector<iVector2> tiles = Reachable(runner, 6.0f);
    const auto left = std::find(tiles.begin(), tiles.end(), iVector2(0, 0));
    const auto right = std::find(tiles.begin(), tiles.end(), iVector2(8, 0));
    ASSERT_NE(left, tiles.end());
    ASSERT_NE(right, tiles.end());
    const iVector2 expected = left > right ? iVector2(0, 0) : iVector2(8, 0);
    std::vector<AIOrder> orders = RunAlone(runner, std::make_shared<FleeOrdersCalculator>());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].targetTile, expected);
}

// Without the weight, or a unit that cannot walk, there is nothing to flee to.
TEST_F(OrderCalculatorsTest, FleeSkipsWithoutWeightOrWalk)
{
    AddSolidMap({"..........", "##########"});
    Actor& still = AddEnemy(3, 0);
    AddCrew(0, 0);
    ai->FleeOrderBaseWeight.Constant = 1.0f;
    EXPECT_TRUE(RunAlone(still, std::make_shared<FleeOrdersCalculator>()).empty());
    GiveActions(still, {"walk"});
    ai->FleeOrderBaseWeight.Constant = 0.0f;
    planner.Reset();
    EXPECT_TRUE(RunAlone(still, std::make_shared<FleeOrdersCalculator>()).empty());
}

// Every proposed tile is nearer to attacking the enemy than where the unit stands, and is scored
// by the steps it saves.
TEST_F(OrderCalculatorsTest, AdvancedApproachOnlyProposesCloserTiles)
{
    ai->AdvancedApproachOrderBaseWeight = {"AdvancedApproach", 0.0f, 1.0f};
    AddSolidMap({"..............", "##############"});
    Actor& unit = AddEnemy(3, 0);
    GiveActions(unit, {"walk"});
    AddCrew(12, 0);
    const ActionContext own = ContextOf(unit);
    const std::int32_t current = GetTargeting().GetNearestHostileAttackSteps(planner, own);
    ASSERT_GT(current, 0);
    ASSERT_LT(current, Targeting::kNoneSteps);

    std::vector<AIOrder> orders = RunAlone(unit, std::make_shared<AdvancedApproachOrderCalculator>());
    ASSERT_FALSE(orders.empty());
    for (const AIOrder& order : orders) {
        EXPECT_EQ(order.kind, AIOrderKind::Approach);
        const std::int32_t steps =
            GetTargeting().GetNearestHostileAttackSteps(planner, ActionContext::AtTile(own, order.targetTile));
        EXPECT_GE(steps, 0);
        EXPECT_LT(steps, current) << order.targetTile.x;
        const float bonus = static_cast<float>(steps) <= unit.GetActorDefinition().WalkDistance ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(order.score, static_cast<float>(current - steps) + bonus) << order.targetTile.x;
    }
    // The tiles behind the unit never appear.
    EXPECT_TRUE(std::none_of(orders.begin(), orders.end(), [](const AIOrder& o) { return o.targetTile.x < 3; }));
}

// Along the path to the nearest crew, the tiles from its end back towards the unit, each scored by
// the steps left to the unit; the crew's own tile is taken. "OnlyApproachEnd" keeps the first.
TEST_F(OrderCalculatorsTest, ApproachFollowsThePathFromTheTargetsEnd)
{
    ai->ApproachOrderBaseWeight = {"Approach", 0.0f, 1.0f};
    AddSolidMap({"..........", "##########"});
    Actor& unit = AddEnemy(1, 0);
    GiveActions(unit, {"walk"});
    AddCrew(6, 0);
    struct Case
    {
        bool onlyEnd;
        std::vector<int> columns;
    };
    for (const Case& c : {Case{false, {5, 4, 3, 2}}, Case{true, {5}}}) {
        ai->OnlyApproachEnd = c.onlyEnd;
        planner.Reset();
        const std::vector<AIOrder> orders = RunAlone(unit, std::make_shared<ApproachOrderCalculator>());
        ASSERT_EQ(orders.size(), c.columns.size()) << c.onlyEnd;
        for (std::size_t i = 0; i < orders.size(); ++i) {
            EXPECT_EQ(orders[i].kind, AIOrderKind::Approach);
            EXPECT_EQ(orders[i].targetTile, iVector2(c.columns[i], 0)) << c.onlyEnd;
            EXPECT_FLOAT_EQ(orders[i].score, static_cast<float>(c.columns[i] - 1)) << c.onlyEnd;
        }
    }
}

// The attack tiles: only the unit's own when it cannot walk (and no approach follows), exactly
// one with "OnlyConsiderClosestTiles".
TEST_F(OrderCalculatorsTest, PrepareAttackSetsUpTheAttackTiles)
{
    ai->AttackOrderBaseWeight.Constant = 1.0f;
    ai->ApproachOrderBaseWeight.Constant = 1.0f;
    AddSolidMap({"..............", "##############"});
    Actor& unit = AddEnemy(3, 0);
    AddCrew(12, 0);
    struct Case
    {
        const char* name;
        bool walk;
        bool closest;
        std::size_t tiles;
        std::size_t queued;
    };
    for (const Case c : {Case{"cannot walk", false, false, 1, 2}, Case{"closest only", true, true, 1, 2}}) {
        unit.actions.clear();
        if (c.walk)
            GiveActions(unit, {"walk"});
        ai->OnlyConsiderClosestTiles = c.closest;
        planner.Reset();
        auto prepare = std::make_shared<PrepareAttackOrdersCalculator>();
        planner.QueueBehindFront(prepare);
        std::vector<AIOrder> orders;
        std::int32_t budget = OrderPlanner::kBudgetPerCall;
        EXPECT_TRUE(prepare->Evaluate(unit, orders, budget)) << c.name;
        ASSERT_EQ(planner.GetQueue().size(), c.queued) << c.name;
        const auto* attack = dynamic_cast<const AttackOrdersCalculator*>(planner.GetQueue()[1].get());
        ASSERT_NE(attack, nullptr) << c.name;
        EXPECT_EQ(attack->GetTiles().size(), c.tiles) << c.name;
        if (!c.walk) {
            EXPECT_EQ(attack->GetTiles().front(), unit.GetTilePosition()) << c.name;
        }
        // Without walking nothing follows a failed attack; a walker approaches instead.
        EXPECT_EQ(attack->GetSkipFollowUp() != nullptr, c.walk) << c.name;
    }
}

// A Fire order from the unit's tile at the enemy in the clear, and the idle order that prefers
// staying when an attack is on offer.
TEST_F(OrderCalculatorsTest, AttackFromTheOwnTileAndIdlePrefersAttack)
{
    ai->AttackOrderBaseWeight.Constant = 3.0f;
    ai->IdleOrderBaseWeight.Constant = 1.0f;
    ai->IdlePreferAttackWeight.Constant = 0.5f;
    AddSolidMap({"..........", "##########"});
    Actor& unit = AddEnemy(1, 0);
    GiveActions(unit, {"attack"});
    Actor& crew = AddCrew(6, 0);
    std::vector<AIOrder> orders =
        RunAlone(unit, std::make_shared<AttackOrdersCalculator>(std::vector<iVector2>{unit.GetTilePosition()}));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, AIOrderKind::Fire);
    EXPECT_EQ(orders[0].targetTile, unit.GetTilePosition());
    EXPECT_EQ(orders[0].targetId, crew.id);
    EXPECT_FLOAT_EQ(orders[0].score, 3.0f);

    auto idle = std::make_shared<IdleOrderCalculator>();
    planner.QueueBehindFront(idle);
    std::int32_t budget = 1;
    EXPECT_TRUE(idle->Evaluate(unit, orders, budget));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1].kind, AIOrderKind::Idle);
    EXPECT_FLOAT_EQ(orders[1].score, 1.5f);

    // Moves toward the enemy are no attack on offer.
    std::vector<AIOrder> approachOnly{AIOrder::Approach({2, 0})};
    auto plain = std::make_shared<IdleOrderCalculator>();
    planner.QueueBehindFront(plain);
    EXPECT_TRUE(plain->Evaluate(unit, approachOnly, budget));
    ASSERT_EQ(approachOnly.size(), 2u);
    EXPECT_FLOAT_EQ(approachOnly[1].score, 1.0f);
}

// A walker may use any tile; a flyer needs its "MinFlyHeight" rows clear of floors.
TEST_F(OrderCalculatorsTest, FlyersNeedHeadroomAboveTheFloor)
{
    AddSolidMap({"..........", "..........", "..........", "##########"});
    struct Case
    {
        bool flying;
        std::int32_t minFlyHeight;
        std::int32_t row;
        bool usable;
    };
    const std::vector<Case> cases{
        {false, 2, 2, true}, {true, 2, 2, false}, {true, 2, 1, false}, {true, 2, 0, true}, {true, 1, 1, true},
    };
    int column = 0;
    for (const Case& c : cases) {
        Actor& unit = AddEnemy(column++, 0, [&](ActorDefinition& d) {
            d.IsFlying = c.flying;
            d.MinFlyHeight = c.minFlyHeight;
        });
        EXPECT_EQ(IsApproachTileUsable({7, c.row}, planner, unit), c.usable)
            << c.flying << " " << c.minFlyHeight << " " << c.row;
    }
}

// Even columns first, then odd ones while fewer than ten were found; a tile qualifies with an odd
// run of open nodes above it and room for the flyer's box.
TEST_F(OrderCalculatorsTest, FlyingTilesKeepHoverableOnesInFront)
{
    AddSolidMap({"..........", "..........", "..........", "##########"});
    Actor& flyer = AddEnemy(9, 0, [](ActorDefinition& d) {
        d.IsFlying = true;
        d.MinFlyHeight = 2;
    });
    // Its box fills the space where the flyer would hover over tile (3, 0).
    AddCrew(3, 1);
    std::vector<iVector2> tiles{{2, 0}, {3, 0}, {2, 1}, {5, 0}, {7, 2}};
    std::int32_t count = -1;
    SelectFlyingTiles(planner, flyer, tiles, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(tiles[0], iVector2(2, 0));
    EXPECT_EQ(tiles[1], iVector2(5, 0));
    EXPECT_EQ(tiles.size(), 5u);
}

TEST_F(OrderCalculatorsTest, DistanceToAMissingEntityIsTheLargestFloat)
{
    AddSolidMap({"..........", "##########"});
    Actor& crew = AddCrew(2, 0);
    const fpVector2 centre = crew.GetCenter();
    EXPECT_FLOAT_EQ(AIDistanceSquared(world, centre + fpVector2{3.0f, 4.0f}, crew.id), 25.0f);
    EXPECT_EQ(AIDistanceSquared(world, centre, Entity::ID(99999)), std::numeric_limits<float>::max());
}

// Melee goes only to the adjacent enemies the unit knows of; on its own tile the continue term
// joins, on a tile it walks to it does not.
TEST_F(OrderCalculatorsTest, AttackCalculatorMeleesKnownAdjacentEnemies)
{
    ai->MeleeOrderBaseWeight.Constant = 2.0f;
    ai->ContinueMeleeWeight.Constant = 0.5f;
    AddSolidMap({"..........", "##########"});
    Actor& unit = AddEnemy(3, 0);
    GiveActions(unit, {"walk", "melee"});
    const Actor& left = AddCrew(4, 0);
    const Actor& right = AddCrew(6, 0);
    // Beside the unit, but never seen.
    AddUnit(2, 0, "crew");
    struct Case
    {
        const char* name;
        iVector2 tile;
        bool meleeUsable;
        std::vector<Entity::ID> targets;
        float score;
    };
    const std::vector<Case> cases{
        {"own tile", {3, 0}, true, {left.id}, 2.5f},
        {"walked to", {5, 0}, true, {left.id, right.id}, 2.0f},
        {"melee refused", {3, 0}, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        script.canPerform["melee"] = c.meleeUsable;
        planner.Reset();
        const std::vector<AIOrder> orders =
            RunAlone(unit, std::make_shared<AttackOrdersCalculator>(std::vector<iVector2>{c.tile}));
        std::vector<Entity::ID> targets;
        for (const AIOrder& order : orders) {
            EXPECT_EQ(order.kind, AIOrderKind::Melee) << c.name;
            EXPECT_EQ(order.targetTile, c.tile) << c.name;
            EXPECT_FLOAT_EQ(order.score, c.score) << c.name;
            targets.push_back(order.targetId);
        }
        const auto byValue = [](Entity::ID a, Entity::ID b) { return a.value < b.value; };
        std::sort(targets.begin(), targets.end(), byValue);
        std::vector<Entity::ID> expected = c.targets;
        std::sort(expected.begin(), expected.end(), byValue);
        EXPECT_EQ(targets, expected) << c.name;
    }
}

// The cover to strike must stand beside the unit's tile with an enemy in it.
TEST_F(OrderCalculatorsTest, AttackCalculatorStrikesTheCoverOfAnAdjacentEnemy)
{
    ai->DestroyCoverOrderBaseWeight.Constant = 1.5f;
    AddSolidMap({"..........", "##########"});
    Actor& unit = AddEnemy(3, 0);
    GiveActions(unit, {"melee"});
    AddCrew(7, 0);
    AddCover(7, 0);
    const auto run = [&] {
        planner.Reset();
        return RunAlone(unit, std::make_shared<AttackOrdersCalculator>(std::vector<iVector2>{unit.GetTilePosition()}));
    };
    EXPECT_TRUE(run().empty());

    AddCrew(4, 0);
    const GameObject& crate = AddCover(4, 0);
    const std::vector<AIOrder> orders = run();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, AIOrderKind::Melee);
    EXPECT_EQ(orders[0].targetId, crate.id);
    EXPECT_EQ(orders[0].targetTile, unit.GetTilePosition());
    EXPECT_FLOAT_EQ(orders[0].score, 1.5f);
}

// Abilities alone are reason to plan attacks: each listed action the unit has and may use gives an
// order with the entry's index and base weight.
TEST_F(OrderCalculatorsTest, AttackCalculatorCollectsAbilityOrders)
{
    const auto entry = [](const char* action, float base) {
        AIAbility ability;
        ability.Action = action;
        ability.Weights[kAbilityBaseWeight].Constant = base;
        return ability;
    };
    ai->Abilities = {entry("missing", 9.0f), entry("zap", 4.0f), entry("refused", 7.0f)};
    AddSolidMap({"..........", "##########"});
    Actor& unit = AddEnemy(3, 0);
    GiveActions(unit, {"zap", "refused"});
    script.canPerform["refused"] = false;
    AddCrew(8, 0);
    const std::vector<AIOrder> orders =
        RunAlone(unit, std::make_shared<AttackOrdersCalculator>(std::vector<iVector2>{unit.GetTilePosition()}));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, AIOrderKind::Ability);
    EXPECT_EQ(orders[0].abilityIndex, 1);
    EXPECT_EQ(orders[0].targetTile, unit.GetTilePosition());
    EXPECT_FLOAT_EQ(orders[0].score, 4.0f);
}

// With "AimRandomness" the Fire order's angle is the chosen one plus one draw in [-r, r) when the
// muzzle is clear; a muzzle blocked on all three tries keeps the exact angle and spends three draws.
TEST_F(OrderCalculatorsTest, AttackAimIsRandomisedUnlessTheMuzzleIsBlocked)
{
    ai->AttackOrderBaseWeight.Constant = 3.0f;
    AddSolidMap({"..........", "..........", "##########"});
    Actor& unit = AddEnemy(2, 1);
    GiveActions(unit, {"attack"});
    unit.aimTable.pivotHeight = 50.0f;
    AddCrew(8, 1);

    struct Case
    {
        const char* name;
        float randomness;
        // Only the level aim keeps the muzzle ahead of the pivot; every other key lifts it straight
        // up, into a door above the pivot.
        bool blocked;
    };
    for (const Case c : {Case{"clear", 0.05f, false}, Case{"blocked", 3.0f, true}}) {
        for (std::size_t i = 0; i < AimTable::kKeyCount; ++i) {
            const bool level = i == AimTable::kKeyCount / 2;
            unit.aimTable.keys[i] = c.blocked && !level ? AimSample{0.0f, -50.0f, 0.0f} : AimSample{50.0f, 0.0f, 0.0f};
        }
        if (c.blocked) {
            const fpVector2 pivot = Targeting::GetAimPivotPoint(ContextOf(unit));
            AddBox({pivot.x + 10.0f, pivot.y - 30.0f}, {40.0f, 30.0f}, CollisionType::Door);
        }
        // The exact angle and the generator as the aim test leaves it.
        ai->AimRandomness = 0.0f;
        const Random start = random;
        GameObject* target = nullptr;
        float exact = 0.0f;
        bool ignoredCover = false;
        ASSERT_TRUE(GetTargeting().ChooseAttackTarget(ContextOf(unit), ai->MaxTargetRange, target, exact, ignoredCover))
            << c.name;
        Random after = random;
        random = start;

        ai->AimRandomness = c.randomness;
        planner.Reset();
        const std::vector<AIOrder> orders =
            RunAlone(unit, std::make_shared<AttackOrdersCalculator>(std::vector<iVector2>{unit.GetTilePosition()}));
        ASSERT_EQ(orders.size(), 1u) << c.name;
        ASSERT_EQ(orders[0].kind, AIOrderKind::Fire) << c.name;
        if (c.blocked) {
            // The seed's three tries all turn far enough from level (and from its mirror) to lift
            // the muzzle into the door.
            for (int i = 0; i < 3; ++i) {
                const float drawn = std::fabs(after.NextRange(-c.randomness, c.randomness));
                ASSERT_TRUE(drawn > 0.2f && drawn < 2.7f) << "the seed no longer fits the fixture: " << drawn;
            }
            // The calculator aims from the tile's floor point: the same angle up to rounding.
            EXPECT_NEAR(orders[0].aimAngle, exact, 1e-6f) << c.name;
            EXPECT_TRUE(random == after) << c.name;
        } else {
            const float drawn = after.NextRange(-c.randomness, c.randomness);
            EXPECT_NEAR(orders[0].aimAngle, exact + drawn, 1e-6f) << c.name;
            EXPECT_GT(std::fabs(drawn), 1e-3f) << c.name;
        }
    }
}

// When the unit's own tile is nearest the enemy, the tile kept is drawn from the far half of the
// list; otherwise the nearest tile is kept and nothing is drawn.
TEST_F(OrderCalculatorsTest, KeepClosestTileDrawsFromTheFarHalfWhenStandingStillIsBest)
{
    AddSolidMap({"..........", "##########"});
    Actor& unit = AddEnemy(4, 0);
    AddCrew(6, 0);
    struct Case
    {
        const char* name;
        std::vector<iVector2> tiles;
        bool draws;
    };
    const std::vector<Case> cases{
        {"own tile nearest", {{3, 0}, {4, 0}, {2, 0}, {1, 0}, {0, 0}}, true},
        {"lone own tile", {{4, 0}}, true},
        {"a nearer tile", {{3, 0}, {5, 0}, {4, 0}}, false},
    };
    for (const Case& c : cases) {
        Random copy = random;
        const auto n = static_cast<std::int32_t>(c.tiles.size());
        iVector2 expected{5, 0};
        if (c.draws)
            expected = c.tiles[static_cast<std::size_t>(n / 2 + copy.NextInt(n - n / 2))];
        std::vector<iVector2> tiles = c.tiles;
        std::int32_t count = 0;
        KeepClosestTile(planner, unit, tiles, count);
        EXPECT_EQ(count, 1) << c.name;
        ASSERT_EQ(tiles.size(), 1u) << c.name;
        EXPECT_EQ(tiles[0], expected) << c.name;
        EXPECT_TRUE(random == copy) << c.name;
    }
}

// A flyer's approach keeps the tiles it can hover on; the others go to a copy of the calculator,
// queued only if the hover tiles give nothing.
TEST_F(OrderCalculatorsTest, FlyingApproachHandsTheUnhoverableTilesToItsSkipFollowUp)
{
    ai->AdvancedApproachOrderBaseWeight.Constant = 1.0f;
    AddSolidMap({"............", "............", "............", "############"});
    Actor& flyer = AddEnemy(10, 0, [](ActorDefinition& d) {
        d.IsFlying = true;
        d.MinFlyHeight = 2;
    });
    GiveActions(flyer, {"walk"});
    AddCrew(1, 2);
    auto approach = std::make_shared<AdvancedApproachOrderCalculator>();
    planner.queueBuilder = [approach](Actor&, OrderPlanner& p) { p.QueueBehindFront(approach); };
    while (!planner.Plan(flyer) && planner.GetCalls() < 200) {}
    const auto rest = std::dynamic_pointer_cast<AdvancedApproachOrderCalculator>(approach->GetSkipFollowUp());
    ASSERT_NE(rest, nullptr);
    ASSERT_FALSE(rest->GetTiles().empty());
    ASSERT_FALSE(approach->GetTiles().empty());
    for (const iVector2& tile : approach->GetTiles())
        EXPECT_TRUE(IsApproachTileUsable(tile, planner, flyer)) << tile.x << "," << tile.y;
    bool anyUnusable = false;
    for (const iVector2& tile : rest->GetTiles())
        anyUnusable = anyUnusable || !IsApproachTileUsable(tile, planner, flyer);
    EXPECT_TRUE(anyUnusable);
    // The hover tiles led closer, so the rest was never planned.
    EXPECT_FALSE(planner.GetOrders().empty());
    for (const AIOrder& order : planner.GetOrders())
        EXPECT_TRUE(IsApproachTileUsable(order.targetTile, planner, flyer));
}

} // namespace order_calculators_test
} // namespace qrn
