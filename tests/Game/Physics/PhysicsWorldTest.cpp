/*
 * Checks what PhysicsWorld::Create builds in Box2D: gravity read from a setting and scaled to
 * metres, and one static ground body. Create takes no arguments, so a test declares "Game.Gravity"
 * on a SettingsHandler before the call, or leaves the handler out to get zero gravity. The results
 * are then read from the Box2D objects the physics object exposes.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Physics/PhysicsWorld.h"

namespace qrn {
namespace physics_world_test {

TEST(PhysicsWorldTest, GravityComesFromTheSettingInMetres)
{
    struct Case
    {
        // In world units; dividing by 120 gives the metres, so 90 becomes 0.75 and the sign is
        // kept.
        float setting;
        float metres;
    };
    // One metre is 120 world units.
    const Case cases[] = {{1200.0f, 10.0f}, {0.0f, 0.0f}, {-240.0f, -2.0f}, {90.0f, 0.75f}};
    for (const Case& c : cases) {
        SettingsHandler settings;
        settings.Declare("Game.Gravity", "", Variant(c.setting), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        PhysicsWorld physics;
        physics.Create();
        ASSERT_NE(physics.world, nullptr);
        const b2Vec2 gravity = physics.world->GetGravity();
        EXPECT_EQ(gravity.x, 0.0f);
        EXPECT_FLOAT_EQ(gravity.y, c.metres) << c.setting;
    }
}

TEST(PhysicsWorldTest, TheGroundIsTheOnlyBodyAndStaticAtTheOrigin)
{
    SettingsHandler settings;
    settings.Declare("Game.Gravity", "", Variant(600.0f), SettingPersistence::Temporary, SettingVisibility::Internal);
    PhysicsWorld physics;
    physics.Create();
    ASSERT_NE(physics.ground, nullptr);
    // Counted before the falling body below joins the world.
    EXPECT_EQ(physics.world->GetBodyCount(), 1);
    EXPECT_EQ(physics.world->GetBodyList(), physics.ground);
    EXPECT_EQ(physics.ground->GetType(), b2_staticBody);
    EXPECT_EQ(physics.ground->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(physics.ground->GetAngle(), 0.0f);

    // Positive gravity pulls a falling body towards increasing y; the ground stays.
    b2BodyDef falling;
    falling.type = b2_dynamicBody;
    b2Body* body = physics.world->CreateBody(&falling);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    // The setting 600 is 5 m/s²; ten steps of 1/60 s move the body about 5 / 3600 * 55 = 0.076 m.
    for (int step = 0; step < 10; ++step)
        physics.world->Step(1.0f / 60.0f, 8, 3);
    EXPECT_GT(body->GetPosition().y, 0.0f);
    EXPECT_EQ(physics.ground->GetPosition(), b2Vec2(0.0f, 0.0f));

    // A copy shares the one world.
    const PhysicsWorld copy = physics;
    EXPECT_EQ(copy.world.get(), physics.world.get());
}

TEST(PhysicsWorldTest, WithoutSettingsNothingPulls)
{
    // A living handler could supply a gravity, so its absence is a precondition.
    ASSERT_EQ(SettingsHandler::GetInstance(), nullptr);
    PhysicsWorld physics;
    physics.Create();
    EXPECT_EQ(physics.world->GetGravity(), b2Vec2(0.0f, 0.0f));
}

} // namespace physics_world_test
} // namespace qrn
