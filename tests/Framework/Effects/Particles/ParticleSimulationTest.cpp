#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleCurve.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"

namespace qrn {
namespace {

using test::Effect;
using test::Param;
using test::ReadDefinition;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Rig = test::ParticleRig;

TEST(ParticleCurve, Evaluate)
{
    const Curve line({{CurvePointKind::Plain, 0.0f, 0.0f}, {CurvePointKind::Plain, 1.0f, 10.0f}});
    const std::pair<float, float> cases[] = {{0.25f, 2.5f}, {-1.0f, 0.0f}, {2.0f, 10.0f},
                                             {1.0f, 10.0f}, {0.0f, 0.0f},  {kNaN, 0.0f}};
    for (const auto& [x, y] : cases)
        EXPECT_FLOAT_EQ(line.Evaluate(x), y) << x;
    const Curve single({{CurvePointKind::Plain, 0.5f, 7.0f}});
    for (float x : {-3.0f, 0.5f, 9.0f, kNaN})
        EXPECT_EQ(single.Evaluate(x), 7.0f);
    EXPECT_EQ(Curve().Evaluate(0.5f), 0.0f);
    // A key of an unknown kind makes its segments 0.
    const Curve odd({{CurvePointKind::Plain, 0.0f, 1.0f}, {static_cast<CurvePointKind>(5), 1.0f, 1.0f}});
    EXPECT_EQ(odd.Evaluate(0.5f), 0.0f);
    // Keys 0, 0.25, 0.5, 0.75, 1 with y = 4x: every segment is found.
    std::vector<CurvePoint> keys;
    for (int i = 0; i <= 4; ++i)
        keys.push_back({CurvePointKind::Plain, 0.25f * i, float(i)});
    const Curve steps(keys);
    for (float x : {0.1f, 0.3f, 0.5f, 0.6f, 0.9f})
        EXPECT_NEAR(steps.Evaluate(x), 4.0f * x, 1e-5f) << x;
}

TEST(ParticleCurve, BezierSegments)
{
    // Handles on the straight line give the straight line back.
    const Curve straight({{CurvePointKind::Handles, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3, 1.0f / 3},
                          {CurvePointKind::Handles, 1.0f, 1.0f, 2.0f / 3, 2.0f / 3, 1.0f, 1.0f}});
    for (float x : {0.1f, 0.5f, 0.8f})
        EXPECT_NEAR(straight.Evaluate(x), x, 1e-3f) << x;
    // An ease-in-out: flat at both ends, half way at the middle, symmetric.
    const fpVector2 p0{0, 0}, p1{0.5f, 0}, p2{0.5f, 1}, p3{1, 1};
    EXPECT_NEAR(BezierValueAtX(p0, p1, p2, p3, 0.5f), 0.5f, 1e-3f);
    EXPECT_NEAR(BezierValueAtX(p0, p1, p2, p3, 0.2f) + BezierValueAtX(p0, p1, p2, p3, 0.8f), 1.0f, 1e-3f);
    EXPECT_LT(BezierValueAtX(p0, p1, p2, p3, 0.2f), 0.2f);
    EXPECT_EQ(BezierValueAtX(p0, p1, p2, p3, 0.0f), 0.0f);
    EXPECT_EQ(BezierValueAtX(p0, p1, p2, p3, 1.0f), 1.0f);
    // A plain key next to a handle key uses its own point as the missing handle.
    const Curve mixed({{CurvePointKind::Plain, 0.0f, 0.0f}, {CurvePointKind::Handles, 1.0f, 1.0f, 1.0f, 0.0f, 0, 0}});
    EXPECT_LT(mixed.Evaluate(0.5f), 0.5f);
}

TEST(ParticleParameter, SampleDrawsOnlyWithSpread)
{
    ParticleParameter p(3.0f);
    Random random(7u, 9u);
    const Random before = random;
    EXPECT_EQ(ParticleParameter::Sample(p, 0.5f, 0.5f, random), 3.0f);
    EXPECT_EQ(random, before);
    p.random = 2.0f;
    Random copy = random;
    const float u = copy.NextFloat();
    EXPECT_FLOAT_EQ(ParticleParameter::Sample(p, 0.0f, 0.0f, random), 3.0f - 2.0f + 4.0f * u);
    EXPECT_EQ(random, copy);
    p.random = 0.0f;
    p.graphEmitter =
        std::make_shared<Curve>(std::vector<CurvePoint>{{CurvePointKind::Plain, 0, 0}, {CurvePointKind::Plain, 1, 2}});
    p.graphParticle =
        std::make_shared<Curve>(std::vector<CurvePoint>{{CurvePointKind::Plain, 0, 1}, {CurvePointKind::Plain, 1, 3}});
    EXPECT_FLOAT_EQ(ParticleParameter::Sample(p, 0.5f, 0.5f, random), 3.0f * 1.0f * 2.0f);
}

TEST(ParticleSimulation, EmissionEdgeCases)
{
    {
        Rig rig(Param("EmitterSpawnRate", "0") + Param("EmitterCount", "250") + Param("ParticleLife", "100"));
        std::vector<std::size_t> counts;
        for (int i = 0; i < 4; ++i) {
            rig.Step(0.01f);
            counts.push_back(rig.Count());
        }
        EXPECT_EQ(counts, (std::vector<std::size_t>{100, 200, 250, 250}));
    }
    {
        // Rate 10: one particle per 0.1 s of updates whatever the step; emission scale 2 doubles it.
        Rig slow(Param("ParticleLife", "100") + Param("EmitterLoop", "1"));
        slow.Step(0.01f, 100);
        EXPECT_NEAR(double(slow.Count()), 10.0, 1.0);
        Rig fast(Param("ParticleLife", "100") + Param("EmitterLoop", "1"));
        fast.common->emissionScale = 2.0f;
        fast.Step(0.05f, 20);
        EXPECT_NEAR(double(fast.Count()), 20.0, 1.0);
    }
    {
        Rig rig(Param("EmitterCount", "5", Param("Random", "2")) + Param("ParticleLife", "100"));
        rig.Step(0.5f);
        rig.effect->emittedCount = 3;
        rig.Step(0.75f);
        EXPECT_FLOAT_EQ(rig.effect->emitterTime, 0.25f);
        EXPECT_EQ(rig.effect->emittedCount, 0);
        EXPECT_GE(rig.effect->particleBudget, 3);
        EXPECT_LT(rig.effect->particleBudget, 7);
    }
    {
        // Loop 1 keeps emitting after the life; loop 2 stops.
        Rig endless(Param("EmitterLoop", "1") + Param("ParticleLife", "100"));
        Rig once(Param("EmitterLoop", "2") + Param("ParticleLife", "100"));
        endless.Step(0.1f, 12);
        once.Step(0.1f, 12);
        const std::size_t endlessAt12 = endless.Count();
        const std::size_t onceAt12 = once.Count();
        endless.Step(0.1f, 10);
        once.Step(0.1f, 10);
        EXPECT_GT(endless.Count(), endlessAt12 + 5);
        EXPECT_EQ(once.Count(), onceAt12);
        EXPECT_FALSE(once.effect->CanEmit());
    }
}

TEST(ParticleSimulation, SpawnDelayAndBudget)
{
    Rig rig(Param("EmitterSpawnDelay", "0.3") + Param("EmitterSpawnRate", "0") + Param("EmitterCount", "3"));
    EXPECT_FLOAT_EQ(rig.effect->spawnDelay, 0.3f);
    EXPECT_EQ(rig.effect->particleBudget, 3);
    EXPECT_TRUE(rig.effect->bounds.IsEmpty());
    rig.Step(0.2f);
    EXPECT_EQ(rig.Count(), 0u);
    rig.Step(0.2f);
    EXPECT_EQ(rig.Count(), 3u);
    // Budget spread: a uniform integer in [count - spread, count + spread).
    Rig spread(Param("EmitterCount", "20", Param("Random", "5")));
    Random copy(1u, 2u);
    Random draw = copy;
    spread.effect->RestartEmitter(copy);
    const std::int64_t r = draw.NextUInt();
    EXPECT_EQ(spread.effect->particleBudget, 20 + static_cast<std::int32_t>((r * 10) >> 32) - 5);
}

TEST(ParticleSimulation, EmissionDirection)
{
    for (bool flipped : {false, true}) {
        Rig rig(Param("EmitterRange", "0") + Param("EmitterInitialSpeed", "100") + Param("EmitterSpawnRate", "0") +
                Param("EmitterCount", "1"));
        rig.common->flipped = flipped;
        rig.Step(0.001f);
        ASSERT_EQ(rig.Count(), 1u);
        const ParticleMotion& m = rig.effect->GetMotions()[0];
        EXPECT_NEAR(m.vx, 0.0f, 1e-3f);
        EXPECT_NEAR(m.vy, flipped ? 100.0f : -100.0f, 1e-3f);
    }
    Rig right(Param("EmitterRange", "0") + Param("EmitterDirection", "90") + Param("EmitterSpawnRate", "0") +
              Param("EmitterCount", "1"));
    right.common->position = {10.0f, 20.0f};
    right.effect->SetOffset({4.0f, 5.0f});
    right.Step(0.001f);
    EXPECT_NEAR(right.effect->GetMotions()[0].vx, 50.0f, 1e-3f);
    // Stored minus the offset (the step moved it 0.05 along x).
    EXPECT_NEAR(right.effect->GetParticles()[0].x, 6.05f, 1e-4f);
    EXPECT_NEAR(right.effect->GetParticles()[0].y, 15.0f, 1e-4f);
}

TEST(ParticleSimulation, ForcesOnOneParticle)
{
    const std::string still = Param("EmitterInitialSpeed", "0") + Param("EmitterSpawnRate", "0") +
                              Param("EmitterCount", "1") + Param("ParticleLife", "100");
    {
        Rig rig(still + Param("ParticleGravityScale", "1"));
        rig.common->gravity = {0.0f, 9.8f};
        rig.Step(0.01f);
        EXPECT_NEAR(rig.effect->GetMotions()[0].vy, 9.8f, 1e-4f); // 980 units/s^2 for 0.01 s
        rig.Step(0.01f);
        EXPECT_NEAR(rig.effect->GetMotions()[0].vy, 19.6f, 1e-4f);
    }
    {
        Rig rig(Param("EmitterDirection", "45") + Param("EmitterRange", "0") + Param("EmitterSpawnRate", "0") +
                Param("EmitterCount", "1") + Param("ParticleLife", "100") + Param("ParticleAirResistance", "100"));
        rig.Step(0.02f);
        EXPECT_EQ(rig.effect->GetMotions()[0].vx, 0.0f);
        EXPECT_EQ(rig.effect->GetMotions()[0].vy, 0.0f);
    }
    {
        Rig rig(Param("EmitterRange", "0") + Param("EmitterSpawnRate", "0") + Param("EmitterCount", "1") +
                Param("ParticleLife", "100") + Param("ParticleTurn", "90"));
        // Spawned moving up at 50, turned a quarter in that same update, then again.
        rig.Step(0.001f);
        EXPECT_NEAR(rig.effect->GetMotions()[0].vx, 50.0f, 1e-3f);
        EXPECT_NEAR(rig.effect->GetMotions()[0].vy, 0.0f, 1e-3f);
        rig.Step(0.5f);
        EXPECT_NEAR(rig.effect->GetMotions()[0].vx, 0.0f, 1e-3f);
        EXPECT_NEAR(rig.effect->GetMotions()[0].vy, 50.0f, 1e-3f);
    }
    {
        Rig rig(still + Param("ParticleOrientToVelocity", "1") + Param("ParticleAccelerationX", "10"));
        rig.Step(0.1f);
        EXPECT_NEAR(rig.effect->GetParticles()[0].angle, 1.5707964f, 1e-5f);
        EXPECT_NEAR(rig.effect->GetParticles()[0].x, 0.05f, 1e-5f); // trapezoid: (0 + 1) / 2 * 0.1
    }
}

// Settings without spread or curves take a faster path; a flat curve of 1 gives the same values
// through the sampled one, so both must move, turn and remove particles identically.
TEST(ParticleSimulation, ConstantSettingsMoveParticlesAsFlatCurvesDo)
{
    const std::string flat = Param("GraphParticle", "0:1;1:1");
    const char* const settings[][2] = {
        {"ParticleGravityScale", "0.7"},  {"ParticleAccelerationX", "-30"}, {"ParticleAccelerationY", "12"},
        {"ParticleAirResistance", "1.5"}, {"ParticleTurn", "20"},           {"ParticleTurbulenceStrength", "0.4"},
        {"ParticleTurbulenceScale", "2"}, {"ParticleTurbulenceSpeed", "3"}, {"ParticleAccelerationAngular", "45"},
    };
    const std::string emission = Param("EmitterSpawnRate", "30") + Param("EmitterRange", "90") +
                                 Param("ParticleLife", "0.5", Param("Random", "0.3"));
    std::string constant = emission;
    std::string curved = emission;
    for (const auto& setting : settings) {
        constant += Param(setting[0], setting[1]);
        curved += Param(setting[0], setting[1], flat);
    }
    Rig a(constant);
    Rig b(curved);
    a.common->gravity = b.common->gravity = {0.0f, 9.8f};
    for (int step = 0; step < 60; ++step) {
        a.Step(1.0f / 30.0f);
        b.Step(1.0f / 30.0f);
        ASSERT_EQ(a.Count(), b.Count()) << step;
        for (std::size_t i = 0; i < a.Count(); ++i) {
            const Particle& p = a.effect->GetParticles()[i];
            const Particle& q = b.effect->GetParticles()[i];
            ASSERT_EQ(p.x, q.x) << step << " " << i;
            ASSERT_EQ(p.y, q.y) << step << " " << i;
            ASSERT_EQ(p.angle, q.angle) << step << " " << i;
            ASSERT_EQ(p.age, q.age) << step << " " << i;
        }
    }
    // Two seconds of lives of at most 0.8 s: the first particles were removed on the way.
    ASSERT_GT(a.Count(), 0u);
    for (const Particle& p : a.effect->GetParticles())
        EXPECT_LT(p.age, 0.8f);
}

TEST(ParticleSimulation, AgeingAndRemoval)
{
    Rig infinite(Param("EmitterSpawnRate", "0") + Param("EmitterCount", "1") + Param("ParticleInfinite", "1"));
    infinite.Step(0.001f);
    infinite.effect->GetParticles()[0].age = 0.9f;
    infinite.Step(0.4f);
    ASSERT_EQ(infinite.Count(), 1u);
    EXPECT_NEAR(infinite.effect->GetParticles()[0].age, 0.3f, 1e-5f);
    infinite.effect->SetStopped(true);
    EXPECT_FALSE(infinite.effect->IsFinished());

    // Life 0 with curves on every particle parameter: removed in the update that spawned it, no 0/0.
    const std::string curve = Param("GraphParticle", "0:1;1:2");
    Rig zero(Param("ParticleLife", "0") + Param("EmitterSpawnRate", "0") + Param("EmitterCount", "3") +
             Param("ParticleScale", "1", curve) + Param("ParticleAccelerationX", "1", curve) +
             Param("ParticleColor", "0:1,2,3,4;1:5,6,7,8"));
    zero.Step(0.01f);
    EXPECT_EQ(zero.Count(), 0u);
    EXPECT_EQ(zero.effect->emittedCount, 3);
}

TEST(ParticleSimulation, SortModes)
{
    struct Case
    {
        const char* sortMode;
        const char* blendMode;
        float liveAge;
        std::size_t expected;
    };
    const Case cases[] = {
        {"2", "1", 0.2f, 0}, {"1", "1", 2.0f, 1}, {"1", "1", 0.2f, 0},
        {"2", "1", 2.0f, 0}, {"2", "3", 0.2f, 1}, {"0", "1", 0.2f, 1},
    };
    for (const Case& c : cases) {
        Rig rig(Param("SortMode", c.sortMode) + Param("BlendMode", c.blendMode) + Param("EmitterSpawnDelay", "10"));
        rig.effect->SpawnParticle({}, {}, 0.0f, rig.random);
        rig.effect->GetParticles()[0].age = c.liveAge;
        rig.effect->GetParticles()[0].x = 99.0f;
        rig.effect->SpawnParticle({}, {}, 0.0f, rig.random);
        ASSERT_EQ(rig.Count(), 2u);
        EXPECT_EQ(rig.effect->GetParticles()[c.expected].age, 0.0f) << c.sortMode << "/" << c.blendMode;
        EXPECT_EQ(rig.effect->GetParticles()[1 - c.expected].x, 99.0f) << c.sortMode << "/" << c.blendMode;
    }
    // Removal keeps the order of sorted non-additive effects and moves the last one otherwise.
    for (const char* sort : {"0", "1"}) {
        Rig rig(Param("SortMode", sort) + Param("EmitterSpawnDelay", "10"));
        for (int i = 0; i < 4; ++i)
            rig.effect->SpawnParticle({}, {}, 0.0f, rig.random);
        for (int i = 0; i < 4; ++i)
            rig.effect->GetParticles()[i].x = float(i);
        rig.effect->RemoveParticle(1);
        std::vector<float> xs;
        for (const Particle& p : rig.effect->GetParticles())
            xs.push_back(p.x);
        const std::vector<float> expected = sort[0] == '0' ? std::vector<float>{0, 3, 2} : std::vector<float>{0, 2, 3};
        EXPECT_EQ(xs, expected) << sort;
    }
}

TEST(ParticleSimulation, QualityLevelAndStop)
{
    const std::string child =
        Effect("high", Param("QualityLevel", "3") + Param("EmitterSpawnRate", "0") + Param("EmitterCount", "4"));
    Rig rig(Param("EmitterSpawnRate", "0") + Param("EmitterCount", "2"), child);
    rig.Step(0.1f);
    const ParticleEffect& high = *rig.effect->GetChildren()[0];
    EXPECT_EQ(rig.Count(), 2u);
    EXPECT_EQ(high.GetParticles().size(), 0u);
    EXPECT_EQ(high.elapsedTime, 0.0);
    rig.quality = 3;
    rig.Step(0.1f);
    EXPECT_EQ(high.GetParticles().size(), 4u);
    // A whole tree frozen: dt of 0 or less, or the root above the level.
    const double elapsed = rig.effect->elapsedTime;
    rig.Step(0.0f);
    rig.Step(-1.0f);
    rig.Step(kNaN);
    EXPECT_EQ(rig.effect->elapsedTime, elapsed);
    rig.quality = -1;
    rig.Step(0.1f);
    EXPECT_EQ(rig.effect->elapsedTime, elapsed);
    // A one-shot effect finishes although its child above the level never ran.
    Rig once(Param("EmitterLoop", "2") + Param("EmitterLife", "0.2") + Param("ParticleLife", "0.1"),
             Effect("sparks", Param("QualityLevel", "3") + Param("EmitterLoop", "2")));
    once.Step(0.1f, 5);
    EXPECT_TRUE(once.effect->IsFinished());
    once.quality = 3;
    EXPECT_FALSE(once.effect->IsFinished());
    // Stopped: no emission, the particles still age.
    Rig stopped(Param("EmitterLoop", "1"));
    stopped.effect->SetStopped(true);
    stopped.Step(0.5f);
    EXPECT_EQ(stopped.Count(), 0u);
    EXPECT_TRUE(stopped.effect->IsFinished());
}

TEST(ParticleSimulation, RandomDrawsInOrder)
{
    // Every setting has a spread, so each sample takes one draw: count them per spawn and step.
    const std::string params =
        Param("EmitterSpawnRate", "-10", Param("Random", "0.5")) + Param("EmitterCount", "1") +
        Param("EmitterDirection", "0", Param("Random", "10")) + Param("EmitterRange", "10", Param("Random", "1")) +
        Param("EmitterInitialSpeed", "10", Param("Random", "1")) + Param("ParticleLife", "10", Param("Random", "1")) +
        Param("EmitterOffsetX", "0", Param("Random", "1")) + Param("EmitterOffsetY", "0", Param("Random", "1")) +
        Param("EmitterInitialRotation", "0", Param("Random", "1")) +
        Param("EmitterInitialScale", "1", Param("Random", "0.1")) +
        Param("EmitterInitialRotationSpeed", "0", Param("Random", "1")) +
        Param("ParticleAccelerationX", "0", Param("Random", "1")) +
        Param("ParticleAccelerationY", "0", Param("Random", "1")) +
        Param("ParticleGravityScale", "0", Param("Random", "1")) +
        Param("ParticleAirResistance", "0", Param("Random", "1")) + Param("ParticleTurn", "0", Param("Random", "1")) +
        Param("ParticleTurbulenceStrength", "1", Param("Random", "1")) +
        Param("ParticleTurbulenceScale", "1", Param("Random", "1")) +
        Param("ParticleTurbulenceSpeed", "1", Param("Random", "1")) +
        Param("ParticleAccelerationAngular", "0", Param("Random", "1"));
    Rig rig(params);
    Random expected = rig.random;
    rig.Step(0.01f);
    // Spawn round: rate, range, u, direction, speed; particle: life, offsets, rotation, scale, spin;
    // then the second round's rate before the budget stops it; the integration: nine samples.
    for (int i = 0; i < 5 + 6 + 1 + 9; ++i)
        expected.NextUInt();
    EXPECT_EQ(rig.random, expected);
    // Orienting to the velocity skips the angular sample; a strength of exactly 0 (no spread, so no
    // draw of its own) skips the turbulence scale and speed.
    Rig oriented(params + Param("ParticleOrientToVelocity", "1") + Param("ParticleTurbulenceStrength", "0"));
    Random expected2 = oriented.random;
    oriented.Step(0.01f);
    for (int i = 0; i < 5 + 6 + 1 + 5; ++i)
        expected2.NextUInt();
    EXPECT_EQ(oriented.random, expected2);
}

TEST(ParticleEffectInstance, FinishedAndRestart)
{
    // A group with one emitting child finishes when the child does.
    Rig group("",
              Effect("c", Param("EmitterSpawnRate", "0") + Param("EmitterCount", "1") + Param("ParticleLife", "0.5") +
                              Param("EmitterLoop", "2")),
              "Group");
    EXPECT_FALSE(group.effect->IsFinished());
    group.Step(0.1f);
    EXPECT_FALSE(group.effect->IsFinished()); // one particle alive, the cycle still running
    group.Step(0.3f, 4);
    EXPECT_TRUE(group.effect->IsFinished());
    // Init alone keeps the children and their particles; Reset then Init rebuilds them.
    Rig tree("", Effect("c", Param("EmitterSpawnRate", "0") + Param("EmitterCount", "2") + Param("ParticleLife", "9")),
             "Group");
    tree.Step(0.1f);
    // Held here, the first child keeps its address, which a rebuilt one could otherwise reuse.
    const std::shared_ptr<ParticleEffect> child = tree.effect->GetChildren()[0];
    tree.effect->Init();
    EXPECT_EQ(tree.effect->GetChildren()[0], child);
    EXPECT_EQ(child->GetParticles().size(), 2u);
    tree.effect->Reset();
    tree.effect->Init();
    EXPECT_NE(tree.effect->GetChildren()[0], child);
    EXPECT_EQ(tree.effect->GetChildren()[0]->GetParticles().size(), 0u);
    // The children share the root's common block: moving the root moves their emission point.
    tree.effect->SetPosition({30.0f, 40.0f});
    tree.Step(0.1f);
    EXPECT_EQ(tree.effect->GetChildren()[0]->GetCommonPtr(), tree.common);
    EXPECT_NEAR(tree.effect->GetChildren()[0]->GetParticles()[0].x, 30.0f, 6.0f);
}

} // namespace
} // namespace qrn
