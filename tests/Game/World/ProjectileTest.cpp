/*
 * Checks the state a projectile takes from its definition and what a reset, a direction and the
 * random generator do to it. Constructing with a definition and calling Reset both copy the
 * definition's values, while a projectile built without one stays empty until its first Reset.
 * Seeds come from the program-wide generator, so the seed tests swap in one with a known state and
 * compare its draws with those of a copy. Box2D bodies serve to show where the spin ends up.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <functional>
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/World/Projectile.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace projectile_test {

using Definition = std::shared_ptr<ProjectileDefinition>;

// The three values set here are the ones the tests calculate with. The edit runs after them and
// can overwrite them, as the reset test does with a Distance of 50.
Definition MakeShot(const std::function<void(ProjectileDefinition&)>& edit = {})
{
    auto definition = std::make_shared<ProjectileDefinition>();
    definition->MuzzleSpeed = 600.0f;
    definition->RotationalVelocity = 4.0f;
    definition->Distance = 900.0f;
    if (edit)
        edit(*definition);
    return definition;
}

// Runs fn with a generator of the given seed as the program's, then puts the old one back.
void WithRandom(Random& random, const std::function<void()>& fn)
{
    Random* const saved = GetGlobalRandom();
    SetGlobalRandom(&random);
    fn();
    // The generator put in by the caller is a local of its test, so the old pointer has to return
    // before that local dies.
    SetGlobalRandom(saved);
}

TEST(ProjectileTest, ResetCopiesTheDefinition)
{
    // A maximum of zero hands over to Distance, giving 900. The other two are taken as they are,
    // 250 and even -1, so the rule is a test against zero and not a search for the smaller
    // distance.
    struct Case
    {
        const char* name;
        std::function<void(ProjectileDefinition&)> edit;
        std::function<void(const Projectile&)> check;
    };
    const Case cases[] = {
        {"no maximum trace distance: the distance", [](ProjectileDefinition& d) { d.MaxTraceDistance = 0.0f; },
         [](const Projectile& p) { EXPECT_EQ(p.traceDistance, 900.0f); }},
        {"a maximum trace distance wins", [](ProjectileDefinition& d) { d.MaxTraceDistance = 250.0f; },
         [](const Projectile& p) { EXPECT_EQ(p.traceDistance, 250.0f); }},
        {"a negative maximum also wins", [](ProjectileDefinition& d) { d.MaxTraceDistance = -1.0f; },
         [](const Projectile& p) { EXPECT_EQ(p.traceDistance, -1.0f); }},
        {"masks, damage and sight line",
         [](ProjectileDefinition& d) {
             d.ObjectDamageMask = CollisionType::Door;
             d.ObjectBounceMask = CollisionType::CoverHard | CollisionType::Debris;
             d.ObjectStopMask = CollisionType::Interior;
             d.Damage.Amount = 17;
             d.Damage.DamageType = mapped_const_string_ref::Intern("fire");
             d.SightLineLength = 320.0f;
             d.SightLineColor = {0.5f, 0.25f, 1.0f, 0.75f};
             d.ShowExplosionRadius = true;
         },
         [](const Projectile& p) {
             EXPECT_EQ(p.damageMask, CollisionType::Door);
             EXPECT_EQ(p.bounceMask, CollisionType::CoverHard | CollisionType::Debris);
             EXPECT_EQ(p.stopMask, CollisionType::Interior);
             EXPECT_EQ(p.damage.Amount, 17);
             EXPECT_EQ(p.damage.DamageType, "fire");
             EXPECT_EQ(p.sightLineLength, 320.0f);
             EXPECT_EQ(p.sightLineColor.b, 1.0f);
             EXPECT_EQ(p.sightLineColor.a, 0.75f);
             EXPECT_TRUE(p.showExplosionRadius);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Definition definition = MakeShot(c.edit);
        Projectile shot(definition);
        EXPECT_EQ(shot.type, EntityType::Projectile);
        EXPECT_EQ(&shot.GetDefinition(), definition.get());
        c.check(shot);
    }
}

TEST(ProjectileTest, SetDirectionGivesVelocityAndSpinBySide)
{
    struct Case
    {
        fpVector2 direction;
        float spin;
    };
    // The sign of x alone picks the spin: -4 when it is below zero, otherwise +4, which includes
    // an x of exactly zero and no direction at all. Velocity is the direction times 600, so (-0.6,
    // -0.8) flies at (-360, -480).
    const Case cases[] = {
        {{-1.0f, 0.0f}, -4.0f}, {{-0.6f, -0.8f}, -4.0f}, {{0.0f, -1.0f}, 4.0f},
        {{1.0f, 0.0f}, 4.0f},   {{0.0f, 0.0f}, 4.0f},
    };
    for (const Case& c : cases) {
        Projectile shot(MakeShot());
        shot.SetDirection(c.direction);
        EXPECT_EQ(shot.angularVelocity, c.spin) << c.direction.x << "," << c.direction.y;
        EXPECT_EQ(shot.flightVelocity, c.direction * 600.0f);
    }

    // The spin reaches a body that can turn, waking it, and never a static one.
    b2World world(b2Vec2(0.0f, 0.0f));
    for (b2BodyType bodyType : {b2_dynamicBody, b2_staticBody}) {
        const bool turns = bodyType == b2_dynamicBody;
        b2BodyDef bodyDefinition;
        bodyDefinition.type = bodyType;
        // A sleeping body makes the wake-up visible: the dynamic one is awake afterwards, the
        // static one keeps its zero spin and is not.
        bodyDefinition.awake = false;
        Projectile shot(MakeShot());
        shot.body = world.CreateBody(&bodyDefinition);
        shot.SetDirection({-1.0f, 0.0f});
        EXPECT_EQ(shot.body->GetAngularVelocity(), turns ? -4.0f : 0.0f);
        EXPECT_EQ(shot.body->IsAwake(), turns);
        world.DestroyBody(shot.body);
    }
}

TEST(ProjectileTest, EachResetDrawsTheNextTrajectorySeed)
{
    Random random(11, 29);
    WithRandom(random, [&] {
        // A copy taken before the first shot, so its draws run in step with the real generator
        // without using it up.
        Random expected = random;
        Projectile first(MakeShot());
        EXPECT_EQ(first.seed, expected.NextUInt());
        EXPECT_EQ(first.trajectorySeed, expected.NextUInt());
        Projectile second(MakeShot());
        expected.NextUInt();
        EXPECT_EQ(second.trajectorySeed, expected.NextUInt());
        EXPECT_NE(first.trajectorySeed, second.trajectorySeed);
        // Reset draws a trajectory seed but no new entity seed, so the whole test takes 2 + 2 + 1
        // = 5 draws. The final comparison of the generators would fail on one more or one fewer.
        first.Reset(MakeShot());
        EXPECT_EQ(first.trajectorySeed, expected.NextUInt());
        EXPECT_EQ(random, expected);
    });
}

TEST(ProjectileTest, ResetStartsTheShotAfresh)
{
    Projectile shot(MakeShot());
    // The fields down to flightVelocity are moved away from what a new shot holds, so one
    // forgotten by Reset would still show its old contents.
    shot.destroyState = 2;
    shot.ignoredDefinition = "crate";
    shot.ignoredEntities = {Entity::ID(3)};
    shot.touchedEntities = {Entity::ID(4)};
    shot.faction = "pirates";
    shot.shooter = Entity::ID(7);
    shot.mode = ProjectileMode::Preview;
    shot.points = {{0.5f, 1.0f, 2.0f}};
    shot.events = {ProjectileHitEvent{}};
    shot.pendingHats = {{Entity::ID(5), 0}};
    shot.elapsed = 1.5f;
    shot.travelled = 40.0f;
    shot.effectsSpawned = true;
    shot.bounceCount = 3;
    shot.flightVelocity = {5.0f, 5.0f};
    shot.damageMask = static_cast<CollisionType>(0);

    // A different definition shows that the copied values are replaced too: the trace distance
    // goes from 900 to 50.
    const Definition other = MakeShot([](ProjectileDefinition& d) { d.Distance = 50.0f; });
    shot.Reset(other);
    EXPECT_EQ(shot.destroyState, 0);
    EXPECT_EQ(shot.ignoredDefinition, "");
    EXPECT_TRUE(shot.ignoredEntities.empty());
    EXPECT_TRUE(shot.touchedEntities.empty());
    EXPECT_EQ(shot.faction, "");
    EXPECT_EQ(shot.shooter, Entity::ID());
    EXPECT_EQ(shot.mode, ProjectileMode::Live);
    EXPECT_TRUE(shot.points.empty());
    EXPECT_TRUE(shot.events.empty());
    EXPECT_TRUE(shot.pendingHats.empty());
    EXPECT_EQ(shot.elapsed, 0.0f);
    EXPECT_EQ(shot.travelled, 0.0f);
    EXPECT_FALSE(shot.effectsSpawned);
    EXPECT_EQ(shot.bounceCount, 0);
    EXPECT_EQ(shot.flightVelocity, fpVector2(0.0f, 0.0f));
    EXPECT_EQ(shot.damageMask, other->ObjectDamageMask);
    EXPECT_EQ(shot.traceDistance, 50.0f);
    EXPECT_EQ(&shot.GetDefinition(), other.get());
}

TEST(ProjectileTest, ThePreviewFormWaitsForItsReset)
{
    Random random(5, 6);
    WithRandom(random, [&] {
        Random expected = random;
        // Without a definition just the entity seed is drawn, and the damage mask and trace
        // distance are zero. Reset then makes the second draw, so a preview uses the generator in
        // the same order as an ordinary shot.
        Projectile preview;
        EXPECT_EQ(preview.seed, expected.NextUInt());
        EXPECT_EQ(random, expected) << "no trajectory seed before the reset";
        EXPECT_FALSE(preview.HasDefinition());
        EXPECT_EQ(preview.trajectorySeed, 0u);
        EXPECT_EQ(preview.traceDistance, 0.0f);
        EXPECT_EQ(preview.damageMask, static_cast<CollisionType>(0));

        preview.Reset(MakeShot());
        EXPECT_TRUE(preview.HasDefinition());
        EXPECT_EQ(preview.trajectorySeed, expected.NextUInt());
        EXPECT_EQ(preview.traceDistance, 900.0f);
    });
    // The World holds its preview through an owning pointer.
    std::unique_ptr<Projectile> owned = std::make_unique<Projectile>();
    EXPECT_EQ(owned->type, EntityType::Projectile);
}

} // namespace projectile_test
} // namespace qrn
