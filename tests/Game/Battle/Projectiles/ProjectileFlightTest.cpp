#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/ProjectileIntegrator.h"
#include "tests/Game/Battle/Projectiles/ProjectileTestSupport.h"

namespace qrn {
namespace projectile_flight_test {

using test::kTestGravity;

class ProjectileFlightTest : public test::ProjectileBattle
{};

// Under gravity alone the recorded points follow p0 + v0 t + g t^2 / 2 at every 0.05 s step.
TEST_F(ProjectileFlightTest, GravityTracesTheParabola)
{
    const std::string name = DefineShot("lob", [](ProjectileDefinition& d) {
        d.GravityFactor = 1.0f;
        d.MaxTraceTime = 1.0f;
    });
    const fpVector2 p0{100.0f, 100.0f};
    const fpVector2 direction = fpVector2(0.6f, -0.8f);
    Projectile& shot = Preview(name, p0, direction);
    const fpVector2 v0 = shot.flightVelocity;
    flight->PreviewTrajectory(shot);

    ASSERT_GE(shot.points.size(), 21u);
    int checked = 0;
    for (const TrajectoryPoint& point : shot.points) {
        const float t = point.time;
        const float k = std::round(t / ProjectileSimulator::kPreviewStepSeconds);
        EXPECT_NEAR(t, k * ProjectileSimulator::kPreviewStepSeconds, 1e-5f);
        EXPECT_NEAR(point.x, p0.x + v0.x * t, 1e-3f) << t;
        EXPECT_NEAR(point.y, p0.y + v0.y * t + 0.5f * kTestGravity * t * t, 1e-3f) << t;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(shot.points.size()));
}

// Without gravity and air resistance the shot keeps its velocity, even one above MaxSpeed (no
// integrator limits it); with air resistance the integrator runs and the probe caps the speed.
TEST_F(ProjectileFlightTest, StraightFlightSkipsTheIntegrator)
{
    struct Case
    {
        const char* name;
        float airResistance;
        bool keepsSpeed;
    };
    const std::vector<Case> cases{{"no forces", 0.0f, true}, {"air resistance", 1e-6f, false}};
    for (const Case& c : cases) {
        const std::string name = DefineShot(std::string("straight_") + c.name, [&](ProjectileDefinition& d) {
            d.MaxSpeed = 400.0f;
            d.AirResistance = c.airResistance;
            d.MaxTraceTime = 0.5f;
        });
        Projectile& shot = Preview(name, {0.0f, 0.0f}, {1.0f, 0.0f});
        ASSERT_EQ(shot.flightVelocity, fpVector2(600.0f, 0.0f)) << c.name;
        flight->PreviewTrajectory(shot);
        const TrajectoryPoint& last = shot.points.back();
        EXPECT_FLOAT_EQ(last.time, 0.5f) << c.name;
        EXPECT_EQ(last.y, 0.0f) << c.name;
        if (c.keepsSpeed) {
            EXPECT_NEAR(last.x, 300.0f, 1e-3f) << c.name;
            EXPECT_EQ(shot.flightVelocity, fpVector2(600.0f, 0.0f)) << c.name;
        } else {
            EXPECT_LT(last.x, 250.0f) << c.name;
            EXPECT_NEAR(shot.flightVelocity.Length(), 400.0f, 1.0f) << c.name;
        }
    }
}

// Falling under gravity the speed settles at MaxSpeed and never passes it by more than the probe.
TEST_F(ProjectileFlightTest, SpeedSettlesAtMaxSpeed)
{
    const std::string name = DefineShot("falling", [](ProjectileDefinition& d) {
        d.GravityFactor = 1.0f;
        d.MuzzleSpeed = 0.0f;
        d.MaxSpeed = 300.0f;
        d.MaxTraceTime = 2.0f;
    });
    Projectile& shot = Preview(name, {0.0f, 0.0f}, {1.0f, 0.0f});
    flight->PreviewTrajectory(shot);
    ASSERT_GT(shot.points.size(), 10u);
    float lastSpeed = 0.0f;
    for (std::size_t i = 2; i < shot.points.size(); ++i) {
        const TrajectoryPoint& a = shot.points[i - 1];
        const TrajectoryPoint& b = shot.points[i];
        const float dt = b.time - a.time;
        if (dt <= 0.0f)
            continue;
        lastSpeed = std::hypot(b.x - a.x, b.y - a.y) / dt;
        EXPECT_LE(lastSpeed, 300.0f * 1.001f) << b.time;
    }
    EXPECT_NEAR(lastSpeed, 300.0f, 0.5f);
    EXPECT_NEAR(shot.flightVelocity.Length(), 300.0f, 0.01f);
}

// The integrator is fourth order: constant acceleration is integrated exactly, and the probe
// caps the acceleration once the speed would pass MaxSpeed within 0.05 s.
TEST_F(ProjectileFlightTest, IntegratorStepAndProbe)
{
    const std::string name = DefineShot("probe", [](ProjectileDefinition& d) {
        d.GravityFactor = 0.5f;
        d.MaxSpeed = 1000.0f;
    });
    Projectile& shot = Preview(name, {0.0f, 0.0f}, {1.0f, 0.0f});
    const ProjectileIntegrator integrator(shot, {0.0f, kTestGravity});
    ProjectileIntegrator::State state{{10.0f, 20.0f}, {100.0f, -50.0f}};
    integrator.Step(state, 0.1f);
    EXPECT_NEAR(state.position.x, 10.0f + 100.0f * 0.1f, 1e-4f);
    EXPECT_NEAR(state.position.y, 20.0f - 50.0f * 0.1f + 0.5f * 600.0f * 0.01f, 1e-3f);
    EXPECT_NEAR(state.velocity.y, -50.0f + 600.0f * 0.1f, 1e-3f);

    // 990 + 600 x 0.05 would be 1020: the acceleration is cut to reach 1000 exactly.
    const fpVector2 a = integrator.GetAcceleration({{0.0f, 0.0f}, {0.0f, 990.0f}});
    EXPECT_NEAR(a.y, (1000.0f - 990.0f) / 0.05f, 1e-2f);
    EXPECT_EQ(LimitLength({30.0f, 40.0f}, 10.0f), fpVector2(6.0f, 8.0f));
    EXPECT_EQ(LimitLength({3.0f, 4.0f}, 10.0f), fpVector2(3.0f, 4.0f));
}

// Life 2: a 0.5 s step at 1.8 s advances only 0.2 s; the next step stops the live shot.
TEST_F(ProjectileFlightTest, LifeCutsTheStepThenStops)
{
    const std::string name = DefineShot("short_lived", [](ProjectileDefinition& d) { d.Life = 2.0f; });
    Projectile& shot = Fire(name, {0.0f, 0.0f}, {1.0f, 0.0f});
    fpVector2 position{0.0f, 0.0f};
    flight->Step(shot, position, 0.01f);
    ASSERT_EQ(Kinds(shot), std::vector<ProjectileEventKind>{ProjectileEventKind::Start});
    shot.elapsed = 1.8f;
    const float x0 = position.x;
    flight->Step(shot, position, 0.5f);
    EXPECT_NEAR(shot.elapsed, 2.0f, 1e-5f);
    EXPECT_NEAR(position.x - x0, 600.0f * 0.2f, 1e-2f);
    EXPECT_EQ(shot.destroyState, 0);

    flight->Step(shot, position, 0.5f);
    EXPECT_EQ(Kinds(shot), (std::vector<ProjectileEventKind>{ProjectileEventKind::Start, ProjectileEventKind::Stop}));
    EXPECT_NE(shot.destroyState, 0);
    EXPECT_NEAR(shot.elapsed, 2.0f, 1e-5f);
}

// The travel limits cut the last displacement to reach them exactly, with its time scaled alike:
// a preview at its trace distance, a live shot at 10000 units.
TEST_F(ProjectileFlightTest, LimitsCutTheLastStepExactly)
{
    const std::string name = DefineShot("limited", [](ProjectileDefinition& d) { d.MaxTraceDistance = 100.0f; });
    Projectile& preview = Preview(name, {0.0f, 0.0f}, {1.0f, 0.0f});
    flight->PreviewTrajectory(preview);
    EXPECT_NEAR(preview.travelled, 100.0f, 1e-3f);
    EXPECT_NEAR(preview.points.back().x, 100.0f, 1e-3f);
    EXPECT_NEAR(preview.points.back().time, 100.0f / 600.0f, 1e-5f);

    Projectile& live = Fire(name, {0.0f, 0.0f}, {1.0f, 0.0f});
    fpVector2 position{0.0f, 0.0f};
    flight->Step(live, position, 0.0f);
    live.travelled = ProjectileSimulator::kMaxTravelUnits - 10.0f;
    flight->Step(live, position, 0.05f);
    EXPECT_FLOAT_EQ(live.travelled, ProjectileSimulator::kMaxTravelUnits);
    EXPECT_NEAR(position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(live.elapsed, 10.0f / 600.0f, 1e-5f);
    EXPECT_EQ(live.destroyState, 0);
    flight->Step(live, position, 0.05f);
    EXPECT_NE(live.destroyState, 0) << "a live shot stops after 10000 units";
}

// A preview that meets nothing runs MaxTraceTime / 0.05 steps; one bounded by nothing it can
// reach stops after 10 s; one that cannot move ends at once, live or preview.
TEST_F(ProjectileFlightTest, PreviewStepCountsAndEndlessShots)
{
    const std::string timed = DefineShot("timed", [](ProjectileDefinition& d) { d.MaxTraceTime = 1.0f; });
    Projectile& preview = Preview(timed, {0.0f, 0.0f}, {1.0f, 0.0f});
    flight->PreviewTrajectory(preview);
    int steps = 0;
    for (const TrajectoryPoint& point : preview.points)
        steps += point.time > 0.0f ? 1 : 0;
    EXPECT_EQ(steps, 20);
    EXPECT_NEAR(preview.points.back().time, 1.0f, 1e-4f);

    // Drifting slowly along a long trace: bounded by neither time limit.
    const std::string slow = DefineShot("drifting", [](ProjectileDefinition& d) {
        d.MuzzleSpeed = 1.0f;
        d.MaxTraceDistance = 1e9f;
    });
    Projectile& drifting = Preview(slow, {0.0f, 0.0f}, {1.0f, 0.0f});
    flight->PreviewTrajectory(drifting);
    EXPECT_NEAR(drifting.elapsed, ProjectileSimulator::kUnboundedPreviewSeconds, 0.06f);

    const std::string still = DefineShot("still", [](ProjectileDefinition& d) { d.MuzzleSpeed = 0.0f; });
    Projectile& stillPreview = Preview(still, {0.0f, 0.0f}, {1.0f, 0.0f});
    flight->PreviewTrajectory(stillPreview);
    EXPECT_EQ(Kinds(stillPreview),
              (std::vector<ProjectileEventKind>{ProjectileEventKind::Start, ProjectileEventKind::Stop}));
    Projectile& stillLive = Fire(still, {0.0f, 0.0f}, {1.0f, 0.0f});
    FlyAll(1);
    EXPECT_NE(stillLive.destroyState, 0) << "the live one stops at its first step";
    EXPECT_EQ(Kinds(stillLive),
              (std::vector<ProjectileEventKind>{ProjectileEventKind::Start, ProjectileEventKind::Stop}));
}

// Static shots never move but age, and stop by Life.
TEST_F(ProjectileFlightTest, StaticShotsAgeInPlace)
{
    const std::string name = DefineShot("mine", [](ProjectileDefinition& d) {
        d.Static = true;
        d.Life = 0.5f;
    });
    Projectile& shot = Fire(name, {50.0f, 60.0f}, {1.0f, 0.0f});
    FrameTime frame;
    frame.dt = 0.1f;
    for (int i = 0; i < 3; ++i)
        flight->Update(frame);
    EXPECT_NEAR(shot.elapsed, 0.3f, 1e-5f);
    EXPECT_EQ(shot.GetPosition(), fpVector2(50.0f, 60.0f));
    FlyAll(10, 0.1f);
    EXPECT_NE(shot.destroyState, 0);
    EXPECT_NEAR(shot.elapsed, 0.5f, 1e-5f);
    EXPECT_EQ(shot.GetPosition(), fpVector2(50.0f, 60.0f));
}

// A muzzle poking through a wall starts 0.025 units in front of it on the line from the shooter.
TEST_F(ProjectileFlightTest, MuzzleInAWallStartsInFront)
{
    AddMap({"..........", "....W.....", "..........", "##########"});
    Actor& shooter = AddUnit(2, 1, "crew");
    shooter.aimTable.pivotHeight = 0.0f;
    const std::string name = DefineShot("muzzle", {});
    // The wall cell's left face is x = 480; the muzzle sits inside it.
    const fpVector2 origin{400.0f, 90.0f};
    Projectile& shot = Preview(name, {500.0f, 90.0f}, {1.0f, 0.0f}, shooter.id);
    fpVector2 start{500.0f, 90.0f};
    flight->ClipStartToShooter(shot, start, origin);
    EXPECT_NEAR(start.x, 480.0f - 0.025f, 1e-3f);
    EXPECT_NEAR(start.y, 90.0f, 1e-4f);

    // Without a shooter the start stays.
    shot.shooter = {};
    fpVector2 kept{500.0f, 90.0f};
    flight->ClipStartToShooter(shot, kept, origin);
    EXPECT_EQ(kept, fpVector2(500.0f, 90.0f));
}

// The frame update flies the heaviest shot first, skips previews and records the start once.
TEST_F(ProjectileFlightTest, UpdateFliesLiveShotsOnly)
{
    const std::string name = DefineShot("frame", {});
    Projectile& live = Fire(name, {0.0f, 0.0f}, {1.0f, 0.0f});
    Projectile& preview = Preview(name, {0.0f, 100.0f}, {1.0f, 0.0f});
    FrameTime frame;
    frame.dt = 0.1f;
    flight->Update(frame);
    flight->Update(frame);
    EXPECT_NEAR(live.GetPosition().x, 120.0f, 1e-3f);
    EXPECT_EQ(live.previousPosition, live.GetPosition());
    EXPECT_EQ(Kinds(live), std::vector<ProjectileEventKind>{ProjectileEventKind::Start});
    EXPECT_EQ(preview.GetPosition(), fpVector2(0.0f, 100.0f));
    EXPECT_TRUE(preview.events.empty());
    frame.dt = 0.0f;
    flight->Update(frame);
    EXPECT_NEAR(live.GetPosition().x, 120.0f, 1e-3f) << "no step without time";
}

} // namespace projectile_flight_test
} // namespace qrn
