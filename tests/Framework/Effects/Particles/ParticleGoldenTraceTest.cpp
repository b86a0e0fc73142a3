// Five particles of an effect that spreads every setting, after ten steps from a seeded generator.
// The expected numbers come from golden_trace.py beside this file, an independent re-computation of
// the same steps (same generator, same order of draws, same noise formula).
#include <gtest/gtest.h>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"

namespace qrn {
namespace {

using test::Param;

std::string Spread(const char* name, const char* value, const char* random)
{
    return Param(name, value, Param("Random", random));
}

// Also in golden_trace.py.
std::string GoldenParams()
{
    return Param("EmitterCount", "5", Param("Random", "1")) + Spread("EmitterSpawnDelay", "0", "0.01") +
           Spread("EmitterSpawnRate", "50", "10") + Spread("EmitterDirection", "30", "20") +
           Spread("EmitterRange", "40", "10") + Spread("EmitterInitialSpeed", "100", "30") +
           Spread("EmitterOffsetX", "0", "5") + Spread("EmitterOffsetY", "0", "5") +
           Spread("EmitterInitialRotation", "0", "45") + Spread("EmitterInitialRotationSpeed", "0", "90") +
           Spread("EmitterInitialScale", "1", "0.2") + Spread("ParticleLife", "2", "0.5") +
           Spread("ParticleGravityScale", "1", "0.5") + Spread("ParticleAccelerationX", "0", "10") +
           Spread("ParticleAccelerationY", "0", "10") + Spread("ParticleAccelerationAngular", "0", "30") +
           Spread("ParticleAirResistance", "0.5", "0.2") + Spread("ParticleTurn", "2", "1") +
           Spread("ParticleTurbulenceStrength", "1", "0.5") + Spread("ParticleTurbulenceScale", "1", "0.5") +
           Spread("ParticleTurbulenceSpeed", "1", "0.5");
}

struct Expected
{
    float x, y, angle, scale, age, vx, vy, spin, life;
};

TEST(ParticleGoldenTrace, TenStepsOfEverySpread)
{
    test::ParticleRig rig(GoldenParams());
    rig.common->gravity = {0.0f, 9.8f};
    rig.common->position = {100.0f, 50.0f};
    // The construction drew the first budget and delay from the global generator; start over from
    // the seed so the whole run follows it.
    rig.random = Random(1234u, 5678u);
    rig.effect->Reset();
    rig.effect->RestartEmitter(rig.random);
    rig.Step(1.0f / 30.0f, 10);

    const Expected expected[] = {
        {119.316208f, 70.697472f, -0.779029f, 1.182009f, 0.333333f, 41.925747f, 190.382507f, -1.195305f, 2.080819f},
        {99.228477f, 61.420837f, 0.977151f, 1.180900f, 0.300000f, -17.214378f, 190.624466f, 0.931072f, 2.407840f},
        {101.283958f, 59.950157f, 0.154480f, 1.040109f, 0.300000f, -7.331483f, 150.246231f, 0.123147f, 2.193243f},
        {108.441429f, 61.618862f, -0.109857f, 0.877222f, 0.266667f, 27.181955f, 159.728546f, -1.524073f, 1.875797f},
        {117.878990f, 73.007210f, 0.063929f, 0.846077f, 0.233333f, 51.307068f, 208.222076f, 0.200589f, 2.209857f},
    };
    const auto& particles = rig.effect->GetParticles();
    const auto& motions = rig.effect->GetMotions();
    const auto& lifetimes = rig.effect->GetLifetimes();
    ASSERT_EQ(particles.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        // The script rounds to float after each operation; the noise it sums in double.
        const float tolerance = 1e-3f;
        EXPECT_NEAR(particles[i].x, e.x, tolerance) << i;
        EXPECT_NEAR(particles[i].y, e.y, tolerance) << i;
        EXPECT_NEAR(particles[i].angle, e.angle, tolerance) << i;
        EXPECT_NEAR(particles[i].scale, e.scale, tolerance) << i;
        EXPECT_NEAR(particles[i].age, e.age, tolerance) << i;
        EXPECT_NEAR(motions[i].vx, e.vx, tolerance) << i;
        EXPECT_NEAR(motions[i].vy, e.vy, tolerance) << i;
        EXPECT_NEAR(motions[i].spin, e.spin, tolerance) << i;
        EXPECT_NEAR(lifetimes[i], e.life, tolerance) << i;
    }
}

} // namespace
} // namespace qrn
