/*
 * Checks how an AI unit picks an attack target and angle by simulating shots before it fires. The
 * angle formula is tested alone, then whole aim calls run on small maps, and last the hit rule is
 * fed hand-made previews. Aiming draws from the shared random generator, so the tests predict its
 * results from copies of that generator. Those copies must be taken before the aim call, because
 * the call moves the real generator on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/Targeting.h"
#include "Game/World/Projectile.h"
#include "tests/Game/Battle/AI/AIBattleSupport.h"

namespace qrn {
namespace targeting_aim_test {

// Turns degrees into radians: 20 * kDegrees is about 0.349.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
// Each try draws its spread, then the simulated shot draws its trajectory seed.
constexpr int kDrawsPerTry = 2;

// Maps one 32-bit draw to the range from 0 up to but not including 1 by dividing by 2^32; the
// largest draw, 4294967295, still ends just below 1. It uses up exactly one NextUInt, so
// AdvancedBy can skip draws without converting them.
double Draw(Random& random)
{
    return static_cast<double>(random.NextUInt()) * (1.0 / 4294967296.0);
}

// The first try aims straight whatever the draw; with three tries the second spreads over
// +-20 degrees and the third over +-40, the draw placing the angle in that range.
TEST(AimTryAngleTest, SpreadGrowsWithTheTryIndex)
{
    struct Case
    {
        std::int32_t i;
        std::int32_t tries;
        double r;
        double degrees;
    };
    // The rows fit a half-width of 60 * i / tries degrees: 20 for try 1 of 3, 40 for try 2 of 3,
    // 30 for try 1 of 2. The draw then runs linearly from minus to plus that width, so r 0.75 at
    // width 40 gives -40 + 0.75 * 80 = 20.
    const std::vector<Case> cases{
        {0, 3, 0.0, 0.0},  {0, 3, 0.999, 0.0}, {1, 3, 0.0, -20.0}, {1, 3, 1.0, 20.0},  {1, 3, 0.5, 0.0},
        {2, 3, 0.0, -40.0}, {2, 3, 1.0, 40.0}, {2, 3, 0.75, 20.0}, {1, 2, 0.0, -30.0}, {0, 1, 0.3, 0.0},
    };
    // A base other than zero shows that the spread is added to the straight angle and does not
    // replace it.
    const double base = 0.25;
    for (const Case& c : cases) {
        EXPECT_NEAR(Targeting::GetAimTryAngle(base, c.i, c.tries, c.r), base + c.degrees * kDegrees, 1e-6)
            << "try " << c.i << " of " << c.tries << " at r " << c.r;
    }
}

class TargetingAimTest : public test::AIBattle
{
protected:
    // The straight angle from the enemy's aim pivot to the target's bounds centre.
    double StraightAngle(Actor& shooter, const GameObject& target)
    {
        const fpVector2 pivot = Targeting::GetAimPivotPoint(ContextOf(shooter));
        const fpRect b = target.GetBounds();
        return std::atan2(b.y + b.height / 2.0f - pivot.y, b.x + b.width / 2.0f - pivot.x);
    }

    // Draws `count` values from a copy of the global generator: what the aim test will draw.
    std::vector<double> NextDraws(int count) const
    {
        // Drawing from a copy leaves the real generator where the aim call expects it.
        Random copy = random;
        std::vector<double> draws;
        for (int i = 0; i < count; ++i)
            draws.push_back(Draw(copy));
        return draws;
    }

    // The state the generator must have after `count` draws. Comparing whole states catches a
    // missing draw as well as an extra one.
    Random AdvancedBy(int count) const
    {
        Random copy = random;
        for (int i = 0; i < count; ++i)
            copy.NextUInt();
        return copy;
    }

    // The direction the last simulated shot started in.
    double LastPreviewAngle() const
    {
        const Projectile& preview = *world.previewProjectile;
        EXPECT_FALSE(preview.events.empty());
        // The first event holds the launch direction; a later one may follow a bounce that has
        // turned the shot.
        const fpVector2 v = preview.events.front().velocity;
        return std::atan2(v.y, v.x);
    }
};

TEST_F(TargetingAimTest, ClearShotIsChosenAtTheStraightAngleWithOneDraw)
{
    AddMap({"..........", "..........", ".........."});
    Actor& enemy = AddEnemy(1, 1);
    Actor& crew = AddCrew(6, 1);
    const Random after = AdvancedBy(kDrawsPerTry);
    // The three outputs start with values the call must overwrite: 99 is no angle atan2 can
    // return, and the flag starts true where false is expected.
    GameObject* target = nullptr;
    float angle = 99.0f;
    bool ignoredCover = true;
    ASSERT_TRUE(GetTargeting().ChooseAttackTarget(ContextOf(enemy), ai->MaxTargetRange, target, angle, ignoredCover));
    EXPECT_EQ(target, &crew);
    EXPECT_NEAR(angle, StraightAngle(enemy, crew), 1e-5);
    EXPECT_FALSE(ignoredCover);
    EXPECT_TRUE(random == after) << "the straight first try still draws";
}

TEST_F(TargetingAimTest, NoTriesFindNoTargetAndDrawNothing)
{
    ai->AimMaxTries = 0;
    // With the second pass allowed as well, the unchanged generator shows that neither pass draws
    // when there are no tries.
    ai->AimIgnoreCoversIfNoHit = true;
    AddMap({"..........", "..........", ".........."});
    Actor& enemy = AddEnemy(1, 1);
    Actor& crew = AddCrew(6, 1);
    const Random before = random;
    GameObject* target = nullptr;
    float angle = 7.0f;
    bool ignoredCover = false;
    EXPECT_FALSE(GetTargeting().ChooseAttackTarget(ContextOf(enemy), ai->MaxTargetRange, target, angle, ignoredCover));
    EXPECT_EQ(target, nullptr);
    // A failed aim must leave the caller's angle as it was, so the 7 has to survive.
    float direct = 7.0f;
    EXPECT_FALSE(GetTargeting().TryAimAt(ContextOf(enemy), crew, AimCoverMode::Normal, direct));
    EXPECT_EQ(direct, 7.0f);
    EXPECT_TRUE(random == before);
}

// Every try draws, and a miss on all three ends with the widest try: the third one's angle.
TEST_F(TargetingAimTest, MissesDrawOncePerTryAndTheLastTrySpreadsFortyDegrees)
{
    // The W column fills all three rows between the shooter at x 1 and the target at x 7, so the
    // spread tries cannot pass around it.
    AddMap({"....W.....", "....W.....", "....W....."});
    Actor& enemy = AddEnemy(1, 1);
    Actor& crew = AddCrew(7, 1);
    // Six draws in all: indexes 0, 2 and 4 are the spreads of the three tries, 1, 3 and 5 their
    // trajectory seeds.
    const std::vector<double> draws = NextDraws(3 * kDrawsPerTry);
    const Random after = AdvancedBy(3 * kDrawsPerTry);
    float angle = 5.0f;
    EXPECT_FALSE(GetTargeting().TryAimAt(ContextOf(enemy), crew, AimCoverMode::Normal, angle));
    EXPECT_EQ(angle, 5.0f);
    EXPECT_TRUE(random == after);
    // Index 2 * 2 = 4 is the third try's spread. The literal 3 must match the number of tries the
    // fixture's AI is set to, which this test leaves alone.
    const double expected = Targeting::GetAimTryAngle(StraightAngle(enemy, crew), 2, 3, draws[2 * kDrawsPerTry]);
    EXPECT_NEAR(LastPreviewAngle(), expected, 1e-4);
    // Guards the check above: a draw of exactly 0.5 would put the widest try on the straight angle
    // and prove nothing about the spread.
    EXPECT_GT(std::fabs(expected - StraightAngle(enemy, crew)), 0.0);
}

// A simulated shot changes nothing that a save would keep, and damages nobody.
TEST_F(TargetingAimTest, AimingLeavesTheWorldStateBytesUnchanged)
{
    AddMap({"..........", "..........", ".........."});
    Actor& enemy = AddEnemy(1, 1);
    Actor& crew = AddCrew(6, 1);
    AddCover(4, 1, CollisionType::CoverSoft);
    // Taken after the map, units and cover are in place, so any difference comes from aiming
    // alone.
    const std::vector<std::uint8_t> before = WorldStateBytes();
    const std::size_t entities = world.registry.View(EntityType::GameObject).size();
    GameObject* target = nullptr;
    float angle = 0.0f;
    bool ignoredCover = false;
    ai->AimIgnoreCoversIfNoHit = true;
    // The result is ignored on purpose, since only side effects matter here, whether or not a
    // target is found.
    GetTargeting().ChooseAttackTarget(ContextOf(enemy), ai->MaxTargetRange, target, angle, ignoredCover);
    EXPECT_EQ(WorldStateBytes(), before);
    EXPECT_EQ(crew.hitPoints, 10);
    EXPECT_EQ(world.registry.View(EntityType::GameObject).size(), entities);
    EXPECT_TRUE(world.pendingAddQueue.empty());
    EXPECT_FALSE(Flying());
}

// Cover that turns the shot away hides the target from the first pass; the second pass, when the
// AI allows it, shoots through cover and says so.
TEST_F(TargetingAimTest, CoverIsIgnoredOnlyWhenTheFirstPassMissesAndTheAIAllowsIt)
{
    AddMap({"..........", "..........", ".........."});
    Actor& enemy = AddEnemy(1, 1);
    Actor& crew = AddCrew(6, 1);
    AddBox({4.5f * kTileWidthUnits, 60.0f}, {100.0f, 400.0f}, CollisionType::CoverHard);
    // The single try is the straight one, so no spread angle can slip past the cover and the
    // outcome does not hang on the draws.
    ai->AimMaxTries = 1;
    struct Case
    {
        bool allowed;
        bool found;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        ai->AimIgnoreCoversIfNoHit = c.allowed;
        GameObject* target = nullptr;
        float angle = 0.0f;
        bool ignoredCover = false;
        EXPECT_EQ(GetTargeting().ChooseAttackTarget(ContextOf(enemy), ai->MaxTargetRange, target, angle, ignoredCover),
                  c.found)
            << c.allowed;
        EXPECT_EQ(target, c.found ? &crew : nullptr);
        // In this setup a target can be found only by the second pass, so the flag must equal the
        // found result.
        EXPECT_EQ(ignoredCover, c.found);
    }
}

// Only a direct hit within the bounce bounds counts, or the blast at the end of the flight.
TEST_F(TargetingAimTest, PreviewHitsCountBouncesAndTheEndBlast)
{
    AddMap({"..........", "..........", ".........."});
    Actor& enemy = AddEnemy(1, 1);
    Actor& crew = AddCrew(6, 1);
    // 80 units short of the crew's centre, between the two blast radii in the table: 100 reaches
    // it and 30 does not.
    const fpVector2 near = crew.GetCenter() + fpVector2{-80.0f, 0.0f};
    const auto event = [](ProjectileEventKind kind, Entity::ID entity) {
        ProjectileHitEvent made;
        made.kind = kind;
        made.entity = entity;
        return made;
    };
    struct Case
    {
        const char* name;
        std::vector<ProjectileHitEvent> events;
        std::int32_t minBounces;
        std::int32_t maxBounces;
        float radius;
        bool hits;
    };
    // A default ID marks an event that touched no entity.
    const Entity::ID none;
    // Bounces are counted up to the hit and must lie within both bounds. A bounce on the target is
    // not itself a hit. The blast rows bounce once with a maximum of 0 and one still hits, so the
    // bounce limit does not apply to the blast.
    const std::vector<Case> cases{
        {"direct hit", {event(ProjectileEventKind::Start, none), event(ProjectileEventKind::Hit, crew.id)}, 0, 0, 0.0f,
         true},
        {"hit after a bounce, none allowed",
         {event(ProjectileEventKind::Bounce, none), event(ProjectileEventKind::Hit, crew.id)},
         0,
         0,
         0.0f,
         false},
        {"hit after a bounce, one allowed",
         {event(ProjectileEventKind::Bounce, none), event(ProjectileEventKind::Hit, crew.id)},
         1,
         1,
         0.0f,
         true},
        {"hit before the bounces needed", {event(ProjectileEventKind::Hit, crew.id)}, 1, 2, 0.0f, false},
        {"stop on the target", {event(ProjectileEventKind::Stop, crew.id)}, 0, 0, 0.0f, true},
        {"bounce off the target itself", {event(ProjectileEventKind::Bounce, crew.id)}, 0, 0, 0.0f, false},
        {"blast reaches the target", {event(ProjectileEventKind::Bounce, none)}, 0, 0, 100.0f, true},
        {"blast too small", {event(ProjectileEventKind::Bounce, none)}, 0, 0, 30.0f, false},
    };
    for (const Case& c : cases) {
        Projectile preview;
        preview.events = c.events;
        // A single point is also the last one, so the blast is centred there.
        preview.points = {{0.0f, near.x, near.y}};
        preview.damage.DamageRadius = c.radius;
        EXPECT_EQ(GetTargeting().PreviewHitsTarget(ContextOf(enemy), preview, crew.id, c.minBounces, c.maxBounces),
                  c.hits)
            << c.name;
    }
}

} // namespace targeting_aim_test
} // namespace qrn
