// Flashes and shakes of hit objects count down in the World's lists.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Battle/TweenSimulator.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace {

class TweenSimulatorTest : public TacticsPartsTest
{
protected:
    TweenSimulator& Tweens() { return simulator.GetTweenSimulator(); }

    static float Length(const fpVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
};

TEST_F(TweenSimulatorTest, AShakeFadesQuadratically)
{
    const Entity::ID id(7);
    Tweens().RequestShake(id, 10.0f, 0.5f);
    ASSERT_EQ(world.hitShakes.size(), 1u);
    struct Step
    {
        float dt;
        float strength;
    };
    // 10 x (timeLeft / 0.5)^2 after each step.
    const Step steps[] = {{0.0f, 10.0f}, {0.25f, 2.5f}, {0.125f, 0.625f}};
    for (const Step& step : steps) {
        Tweens().Update(step.dt);
        ASSERT_EQ(world.hitShakes.size(), 1u);
        EXPECT_NEAR(Length(world.hitShakes[0].offset), step.strength, 1e-4f) << step.dt;
    }
    // The step that ends it still computes an offset, then drops the entry.
    Tweens().Update(0.2f);
    EXPECT_TRUE(world.hitShakes.empty());
}

TEST_F(TweenSimulatorTest, AWeakerShakeLeavesAStrongerOneRunning)
{
    const Entity::ID id(3);
    Tweens().RequestShake(id, 10.0f, 1.0f);
    Tweens().Update(0.5f); // strength 10 x 0.25 = 2.5
    Tweens().RequestShake(id, 2.0f, 4.0f);
    ASSERT_EQ(world.hitShakes.size(), 1u);
    EXPECT_FLOAT_EQ(world.hitShakes[0].amplitude, 10.0f);
    EXPECT_FLOAT_EQ(world.hitShakes[0].duration, 1.0f);
    // Stronger than what is left: it starts over.
    Tweens().RequestShake(id, 3.0f, 4.0f);
    ASSERT_EQ(world.hitShakes.size(), 1u);
    EXPECT_FLOAT_EQ(world.hitShakes[0].amplitude, 3.0f);
    EXPECT_FLOAT_EQ(world.hitShakes[0].timeLeft, 4.0f);
    // Nothing for an empty request.
    Tweens().RequestShake(Entity::ID(4), 0.0f, 1.0f);
    Tweens().RequestShake(Entity::ID(4), 1.0f, 0.0f);
    EXPECT_EQ(world.hitShakes.size(), 1u);
}

TEST_F(TweenSimulatorTest, AFlashEndsInTheStepThatReachesZero)
{
    HitFlash& flash = Tweens().RequestFlash(Entity::ID(5));
    flash.timeLeft = flash.duration = 0.4f;
    HitFlash& longer = Tweens().RequestFlash(Entity::ID(6));
    longer.timeLeft = longer.duration = 1.0f;
    // Found again, not added twice.
    EXPECT_EQ(&Tweens().RequestFlash(Entity::ID(5)), &world.hitFlashes[0]);
    Tweens().Update(0.25f);
    ASSERT_EQ(world.hitFlashes.size(), 2u);
    EXPECT_FLOAT_EQ(world.hitFlashes[0].timeLeft, 0.15f);
    Tweens().Update(0.15f);
    ASSERT_EQ(world.hitFlashes.size(), 1u);
    EXPECT_EQ(world.hitFlashes[0].entity, Entity::ID(6));
    EXPECT_FLOAT_EQ(world.hitFlashes[0].timeLeft, 0.6f);
}

TEST_F(TweenSimulatorTest, AnUnknownEasingHasNoStrength)
{
    HitShake shake;
    shake.timeLeft = 0.5f;
    shake.duration = 1.0f;
    // A damaged entry's easing word from outside the vocabulary.
    shake.easing = static_cast<EasingType>(42);
    EXPECT_EQ(TweenSimulator::GetShakeStrength(shake), 0.0f);
    shake.easing = EasingType::Linear;
    EXPECT_FLOAT_EQ(TweenSimulator::GetShakeStrength(shake), 0.5f);
}

} // namespace
} // namespace qrn::test
