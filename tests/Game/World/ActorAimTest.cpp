#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/DamageRange.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/AimTable.h"

namespace qrn {
namespace actor_aim_test {

constexpr float kPi = 3.14159265358979f;

TEST(DamageRangeTest, AddModifierAddsAmountsAndTheMultipliersShareRoundedAwayFromZero)
{
    struct Case
    {
        float multiplier;
        std::int32_t amount;
        std::int32_t baseAmount;
        std::int32_t expected;
    };
    const std::vector<Case> cases{
        {1.5f, 0, 3, 5},  // 3 + round(1.5) = 3 + 2
        {0.5f, 0, 3, 1},  // 3 + round(-1.5) = 3 - 2
        {1.0f, 2, 3, 5},  // a flat bonus
        {2.0f, 1, 4, 9},  // 4 + 1 + 4
        {1.25f, 0, 2, 3}, // 2 + round(0.5)
        {0.75f, 0, 2, 1}, // 2 + round(-0.5)
    };
    for (const Case& c : cases) {
        DamageInfo accumulator;
        accumulator.Amount = c.baseAmount;
        accumulator.AmountExtra = c.baseAmount;
        DamageInfo modifier;
        modifier.DamageMultiplier = c.multiplier;
        modifier.Amount = c.amount;
        DamageRange::AddModifier(modifier, accumulator, c.baseAmount, c.baseAmount);
        EXPECT_EQ(accumulator.Amount, c.expected) << c.multiplier << " " << c.amount;
        EXPECT_EQ(accumulator.AmountExtra, c.expected - c.amount) << c.multiplier;
        EXPECT_FLOAT_EQ(accumulator.DamageMultiplier, 1.0f);
    }
}

TEST(DamageRangeTest, AddModifierCombinesCritsRadiusAndOnHitButKeepsTheNames)
{
    DamageInfo accumulator;
    accumulator.DamageType = mapped_const_string_ref::Intern("laser");
    accumulator.CritFactor = 0.5f;
    accumulator.OnHit.resize(1);
    DamageInfo modifier;
    modifier.DamageType = mapped_const_string_ref::Intern("fire");
    modifier.CanCrit = false;
    modifier.CritFactor = 0.5f;
    modifier.CritAmount = 2;
    modifier.DamageRadius = 30.0f;
    modifier.ModifierFactor = 2.0f;
    modifier.DisplaySeparately = false;
    modifier.OnHit.resize(2);
    DamageRange::AddModifier(modifier, accumulator, 0, 0);
    EXPECT_EQ(accumulator.DamageType, "laser");
    EXPECT_FALSE(accumulator.CanCrit);
    EXPECT_FLOAT_EQ(accumulator.CritFactor, 0.25f);
    EXPECT_EQ(accumulator.CritAmount, 2);
    EXPECT_FLOAT_EQ(accumulator.DamageRadius, 30.0f);
    EXPECT_FLOAT_EQ(accumulator.ModifierFactor, 2.0f);
    EXPECT_TRUE(accumulator.DisplaySeparately);
    EXPECT_EQ(accumulator.OnHit.size(), 3u);
}

// Keys pointing straight along their angle, 50 units out, over the front half: key 0 down (+pi/2,
// y grows downward), key 4 ahead, key 8 up.
AimTable HalfCircleTable()
{
    AimTable table;
    table.pivotHeight = 60.0f;
    for (std::size_t i = 0; i < AimTable::kKeyCount; ++i) {
        const float angle = kPi / 2.0f - kPi * static_cast<float>(i) / 8.0f;
        table.keys[i] = {50.0f * std::cos(angle), 50.0f * std::sin(angle), angle};
    }
    return table;
}

TEST(AimTableTest, SamplesBlendKeysAndMirrorBackwardAngles)
{
    const AimTable table = HalfCircleTable();
    struct Case
    {
        float angle;
        float x;
        float y;
        float pose;
    };
    const std::vector<Case> cases{
        {0.0f, 50.0f, 0.0f, 0.0f},
        {kPi / 8.0f, 50.0f * std::cos(kPi / 8.0f), 50.0f * std::sin(kPi / 8.0f), kPi / 8.0f},
        // Between two keys the offset turns along the circle.
        {kPi / 16.0f, 50.0f * std::cos(kPi / 16.0f), 50.0f * std::sin(kPi / 16.0f), kPi / 16.0f},
        // Backwards: the mirrored key with x negated.
        {kPi, -50.0f, 0.0f, -kPi},
        {3.0f * kPi / 4.0f, -50.0f * std::cos(kPi / 4.0f), 50.0f * std::sin(kPi / 4.0f), 3.0f * kPi / 4.0f},
    };
    for (const Case& c : cases) {
        const AimSample sample = AimTable::Sample(table, c.angle);
        EXPECT_NEAR(sample.x, c.x, 1e-3f) << c.angle;
        EXPECT_NEAR(sample.y, c.y, 1e-3f) << c.angle;
        EXPECT_NEAR(std::remainder(sample.angle - c.pose, 2.0f * kPi), 0.0f, 1e-4f) << c.angle;
    }
}

TEST(AimTableTest, SlerpFallsBackToLinearForParallelOrZeroVectors)
{
    const fpVector2 half = SlerpVector2({1.0f, 0.0f}, {0.0f, 1.0f}, 0.5f);
    EXPECT_NEAR(half.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-5f);
    const fpVector2 parallel = SlerpVector2({1.0f, 0.0f}, {3.0f, 0.0f}, 0.5f);
    EXPECT_FLOAT_EQ(parallel.x, 2.0f);
    const fpVector2 zero = SlerpVector2({0.0f, 0.0f}, {0.0f, 4.0f}, 0.25f);
    EXPECT_FLOAT_EQ(zero.y, 1.0f);
}

class ActorAimTest : public ::testing::Test
{
protected:
    Actor& Unit()
    {
        unit = std::make_unique<Actor>(definition);
        return *unit;
    }
    std::shared_ptr<ActorDefinition> definition = std::make_shared<ActorDefinition>();
    std::unique_ptr<Actor> unit;
};

TEST_F(ActorAimTest, TurnRateIsClampedBetweenTwoAndEightRadiansPerSecond)
{
    struct Case
    {
        float difference;
        float dt;
        float expectedTurn;
        bool reached;
    };
    const std::vector<Case> cases{
        {0.05f, 0.01f, 0.02f, false}, // the minimum rate
        {1.0f, 0.01f, 0.08f, false},  // the maximum rate
        {0.4f, 0.01f, 0.04f, false},  // ten times the difference
        {-1.0f, 0.01f, -0.08f, false}, {0.05f, 0.1f, 0.05f, true},
    };
    for (const Case& c : cases) {
        Actor& actor = Unit();
        actor.aimAngle = 1.0f;
        actor.targetAimAngle = 1.0f + c.difference;
        EXPECT_EQ(actor.TurnAimToward(c.dt), c.reached) << c.difference;
        EXPECT_NEAR(actor.aimAngle - 1.0f, c.expectedTurn, 1e-5f) << c.difference;
    }
}

TEST_F(ActorAimTest, AnAngleBarrierTurnsTheLongWayRound)
{
    // Facing right with the barrier straight ahead: from just above to just below it the turn goes
    // round the back.
    definition->AngleBarrier = 0.0f;
    Actor& actor = Unit();
    actor.aimAngle = 0.2f;
    actor.targetAimAngle = 2.0f * kPi - 0.2f;
    actor.TurnAimToward(0.01f);
    EXPECT_GT(actor.aimAngle, 0.2f);
}

TEST_F(ActorAimTest, AimThroughAPointStopsShortOfTheVertical)
{
    AimTable table;
    table.fullCircle = true;
    // The muzzle sits 40 units to the right of the pivot whatever the angle.
    for (AimSample& key : table.keys)
        key = {40.0f, 0.0f, 0.0f};
    table.pivotHeight = 0.0f;
    // A point almost straight below: the correction would pass pi/2.
    const float below = Actor::GetAimAngleThroughPoint({1.0f, 100.0f}, {0.0f, 0.0f}, table);
    EXPECT_FLOAT_EQ(below, 1.5707864f);
    // A point straight ahead needs no correction across a vertical.
    const float ahead = Actor::GetAimAngleThroughPoint({300.0f, 0.0f}, {0.0f, 0.0f}, table);
    EXPECT_NEAR(ahead, 0.0f, 1e-5f);
    // The point itself: no distance, no correction.
    EXPECT_FLOAT_EQ(Actor::GetAimAngleThroughPoint({0.0f, 0.0f}, {0.0f, 0.0f}, table), 0.0f);
}

TEST_F(ActorAimTest, SplitAimAngleGivesAFrontAngleAndTheFacingItNeeds)
{
    struct Case
    {
        float angle;
        float front;
        float facing;
    };
    const std::vector<Case> cases{
        {0.3f, 0.3f, 1.0f},                      // ahead and down
        {-0.3f, -0.3f, 1.0f},                    // ahead and up (wrapped past 3pi/2)
        {kPi / 2.0f, kPi / 2.0f, -1.0f},         // straight down belongs to the back half
        {kPi - 0.3f, 0.3f, -1.0f},               // behind and down
        {kPi + 0.3f, -0.3f, -1.0f},              // behind and up
        {3.0f * kPi / 2.0f, -kPi / 2.0f, -1.0f}, // straight up, the back half's end
        {2.0f * kPi + 0.1f, 0.1f, 1.0f},         // a full turn more
    };
    for (const Case& c : cases) {
        Actor& actor = Unit();
        const auto [front, facing] = Actor::SplitAimAngle(c.angle, actor);
        EXPECT_NEAR(front, c.front, 1e-4f) << c.angle;
        EXPECT_EQ(facing, c.facing) << c.angle;
    }
    // A unit that turns a bone keeps its facing and takes the wrapped angle.
    definition->RotateBone = mapped_const_string_ref::Intern("Spine");
    Actor& rotating = Unit();
    rotating.direction = {-1.0f, 0.0f};
    const auto [front, facing] = Actor::SplitAimAngle(kPi + 0.3f, rotating);
    EXPECT_NEAR(front, kPi + 0.3f, 1e-5f);
    EXPECT_EQ(facing, -1.0f);
}

TEST_F(ActorAimTest, FlipXUnitsMirrorTheirAimWhileFacingLeft)
{
    definition->DirectionMode = DirectionMode::FlipX;
    Actor& actor = Unit();
    actor.direction = {-1.0f, 0.0f};
    EXPECT_NEAR(actor.GetFacingAimAngle(0.25f), kPi - 0.25f, 1e-5f);
    actor.direction = {1.0f, 0.0f};
    EXPECT_NEAR(actor.GetFacingAimAngle(-0.25f), 2.0f * kPi - 0.25f, 1e-5f);
}

TEST_F(ActorAimTest, AttackDamageAndBonuses)
{
    DamageInfo melee;
    melee.Amount = 3;
    definition->Damage[mapped_const_string_ref::Intern("Melee")] = melee;
    definition->MeleeDamageOverrideValue = 0;
    Actor& actor = Unit();
    EXPECT_EQ(actor.GetAttackDamage("Melee").Amount, 3);
    // No entry: the default record.
    const DamageInfo none = actor.GetAttackDamage("Kick");
    EXPECT_EQ(none.Amount, 0);
    EXPECT_TRUE(none.CanCrit);
    EXPECT_FLOAT_EQ(none.DamageMultiplier, 1.0f);

    DamageInfo bonus;
    bonus.DamageMultiplier = 1.5f;
    actor.bonusDamageMelee = {bonus, bonus};
    // Both bonuses take their share of the same base: 3 + 2 + 2.
    EXPECT_EQ(actor.GetModifiedAttackDamage("Melee").Amount, 7);
    // A borrowed weapon without a secondary weapon or a bonus-taking action gets none.
    actor.weaponOverride = mapped_const_string_ref::Intern("borrowed_gun");
    EXPECT_FALSE(actor.AppliesDamageBonuses());
    EXPECT_EQ(actor.GetModifiedAttackDamage("Melee").Amount, 3);

    definition->MeleeDamageOverrideValue = 9;
    EXPECT_EQ(Unit().GetAttackDamage("Melee").Amount, 9);
}

TEST_F(ActorAimTest, UnknownAiNamesPlanWithTheDefaults)
{
    definition->AI = mapped_const_string_ref::Intern("no_such_ai");
    const AIDefinition& ai = Unit().GetAIDefinition();
    EXPECT_EQ(&ai, &AIDefinition::Default());
    EXPECT_EQ(ai.AimMaxTries, 3);
    EXPECT_FLOAT_EQ(ai.OrderVariance, 1.0f);
    EXPECT_FALSE(ai.AttackOrderBaseWeight.Constant != 0.0f || ai.AttackOrderBaseWeight.Linear != 0.0f);
}

} // namespace actor_aim_test
} // namespace qrn
