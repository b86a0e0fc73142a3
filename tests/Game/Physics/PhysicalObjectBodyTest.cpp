/*
 * Checks how CreateBody turns game entities into Box2D bodies: which kinds get one, what a debris
 * object hands over to its body, how outlines become polygons, and what happens to debris made
 * inside a wall or hung on a rope. Each test, and each row of a case table, builds its own
 * RoomWorld, so no bodies carry over. An entity is filled in first and then given to CreateBody;
 * the test afterwards compares the entity's fields with what Box2D reports. World units divided by
 * 120 give metres, and y grows downwards.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Physics/EntityBodies.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/World/CellWord.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"
#include "Game/World/WorldText.h"
#include "tests/Game/Physics/PhysicsTestSupport.h"

namespace qrn {
namespace physical_object_body_test {

// Gives the type as an unsigned 32-bit value, so that masking it with constants such as 256u stays
// unsigned arithmetic.
std::uint32_t Bits(CollisionType type)
{
    return static_cast<std::uint32_t>(ToNumber(type));
}

// Walks the linked fixture list of the body; one without fixtures has a null head and gives 0.
int FixtureCount(const b2Body& body)
{
    int count = 0;
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext())
        ++count;
    return count;
}

// Each call returns a new definition, so a test can change a field without affecting another
// object. The collision box is relative to the object's position: starting at -20 with size 40 it
// spans -20..20 on both axes, which puts the position at its centre.
std::shared_ptr<PhysicalObjectDefinition> Debris()
{
    auto definition = std::make_shared<PhysicalObjectDefinition>();
    definition->Density = 2.0f;
    definition->Friction = 0.6f;
    definition->Restitution = 0.25f;
    definition->LinearDamping = 0.5f;
    definition->AngularDamping = 0.75f;
    definition->GravityFactor = 0.5f;
    definition->CollisionBox = {-20.0f, -20.0f, 40.0f, 40.0f};
    return definition;
}

// A physics world with gravity and a room map: 5 x 4 cells at the origin, a ring of solid cells
// around an open inside of x 120..480, y 60..180.
struct RoomWorld
{
    // Members are destroyed in reverse order, so the objects and the map go before the physics
    // world.
    PhysicsWorld physics;
    std::unique_ptr<TileMap> map = std::make_unique<TileMap>();
    std::vector<std::unique_ptr<PhysicalObject>> objects;

    // The physics world has to exist before gravity is set on it, and the map needs its cells
    // before CreateBody makes fixtures from them. Positive gravity pulls towards the floor at y
    // 180, away from the ceiling at y 60.
    RoomWorld()
    {
        physics.Create();
        physics.world->SetGravity(b2Vec2(0.0f, 10.0f));
        test::GiveWalledRoom(*map, 5, 4);
        map->id = Entity::ID(1);
        CreateBody(physics, *map, Maps());
    }

    // The pointers do not own the map; they are good for as long as this RoomWorld lives.
    std::vector<TileMap*> Maps() { return {map.get()}; }

    // Position and points are set before CreateBody because the body is built from them. The
    // vector holds pointers, so a returned reference stays valid when more objects are added.
    PhysicalObject& Add(std::shared_ptr<PhysicalObjectDefinition> definition, const fpVector2& position,
                        const std::vector<fpVector2>& points = {})
    {
        objects.push_back(std::make_unique<PhysicalObject>(std::move(definition)));
        PhysicalObject& object = *objects.back();
        object.SetPosition(position);
        object.points = points;
        EXPECT_EQ(CreateBody(physics, object, Maps()), object.body);
        return object;
    }

    void Run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            physics.world->Step(1.0f / 60.0f, 6, 2);
    }
};

TEST(PhysicalObjectBodyTest, EveryKindGetsItsBody)
{
    RoomWorld w;
    EXPECT_EQ(w.map->body->GetType(), b2_staticBody);
    EXPECT_GT(FixtureCount(*w.map->body), 0);

    GameObject object(0, std::make_shared<GameObjectDefinition>());
    ASSERT_NE(CreateBody(w.physics, object, w.Maps()), nullptr);
    EXPECT_EQ(object.body->GetType(), b2_staticBody);

    Ladder ladder;
    ladder.length = 2;
    ASSERT_NE(CreateBody(w.physics, ladder, w.Maps()), nullptr);
    // Looks at one bit only, so the ladder may carry other category bits as well.
    EXPECT_EQ(ladder.fixture->GetFilterData().categoryBits & 8, 8);

    ShapeObject shape(ShapeObject::kRectangle);
    shape.size = {100.0f, 100.0f};
    ASSERT_NE(CreateBody(w.physics, shape, w.Maps()), nullptr);
    EXPECT_EQ(Bits(shape.collisionType) & 256u, 256u);

    // An effect's body has a place in the world, 240 / 120 = 2 m along x, but no fixture, so
    // nothing can collide with it.
    Effect effect(std::make_shared<EffectDefinition>());
    effect.SetPosition({240.0f, 120.0f});
    b2Body* body = CreateBody(w.physics, effect, w.Maps());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(effect.body, body);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f);

    PhysicalObject& debris = w.Add(Debris(), {240.0f, 120.0f});
    EXPECT_EQ(debris.body->GetType(), b2_dynamicBody);

    // Projectiles and world texts get no body. CreateBody returns null and the entity's own
    // pointer stays null, so a caller cannot assume that either is set.
    Projectile projectile;
    EXPECT_EQ(CreateBody(w.physics, projectile, w.Maps()), nullptr);
    EXPECT_EQ(projectile.body, nullptr);
    WorldText text(std::make_shared<WorldTextDefinition>());
    EXPECT_EQ(CreateBody(w.physics, text, w.Maps()), nullptr);
    EXPECT_EQ(text.body, nullptr);
}

TEST(PhysicalObjectBodyTest, ADebrisBodyTakesItsDefinitionAndIsInterpolated)
{
    RoomWorld w;
    auto definition = Debris();
    definition->ContinuousCollisionDetection = true;
    // Filled in by hand instead of through RoomWorld::Add, because the angle, the velocities and
    // the margin must be in place before the body is made.
    auto object = std::make_unique<PhysicalObject>(definition);
    object->SetPosition({240.0f, 120.0f});
    object->angle = 0.5f;
    object->angularVelocity = 2.0f;
    object->velocity = {120.0f, 0.0f};
    object->boundsMargin = {0.0f, 0.0f};
    b2Body* body = CreateBody(w.physics, *object, w.Maps());
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsBullet());
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.5f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.75f);
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 0.5f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 2.0f);
    // Lengths are scaled and angles are not: 120 units per second become 1 m/s and the position
    // (240, 120) becomes (2, 1) m, while the angle 0.5 and the spin 2 arrive unchanged.
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 1.0f);
    EXPECT_TRUE(object->keepOwnPosition);
    // The previous pose starts equal to the current one, so blending between the two shows no jump
    // before the first step.
    EXPECT_EQ(object->previousPosition.x, 240.0f);
    EXPECT_EQ(object->previousAngle, 0.5f);
    // With the margin at zero the bounds are exactly the collision box, 40 units wide.
    EXPECT_EQ(object->boundsSize.x, 40.0f);
    // No main fixture is recorded; every piece carries the material, category and mask.
    EXPECT_EQ(object->fixture, nullptr);
    ASSERT_EQ(FixtureCount(*body), 1);
    const b2Fixture& fixture = *body->GetFixtureList();
    EXPECT_FLOAT_EQ(fixture.GetDensity(), 2.0f);
    EXPECT_FLOAT_EQ(fixture.GetFriction(), 0.6f);
    EXPECT_FLOAT_EQ(fixture.GetRestitution(), 0.25f);
    EXPECT_FALSE(fixture.IsSensor());
    EXPECT_EQ(fixture.GetFilterData().categoryBits, 512);
    EXPECT_EQ(fixture.GetFilterData().maskBits, 1024);
    EXPECT_EQ(GetBodyEntity(*body), object.get());
}

// The local corners of a polygon fixture in world units.
std::vector<b2Vec2> Corners(const b2Fixture& fixture)
{
    // The cast is valid only for a polygon fixture; a chain or circle would be read as the wrong
    // type. Vertices are relative to the body, so the object's position does not enter the result.
    const auto& shape = *static_cast<const b2PolygonShape*>(fixture.GetShape());
    std::vector<b2Vec2> corners;
    for (int i = 0; i < shape.m_count; ++i)
        corners.push_back(120.0f * shape.m_vertices[i]);
    return corners;
}

TEST(PhysicalObjectBodyTest, OutlinesBecomeConvexPiecesOrAFallback)
{
    struct Case
    {
        std::string name;
        std::vector<fpVector2> points;
        // A negative number means that the exact count is left open and at least one piece is
        // enough.
        int pieces;
        // The extent of all pieces in world units, x and y.
        float extent;
    };
    // A Box2D polygon holds at most 8 vertices, so 12 corners need a second piece: cut along one
    // chord, they can split into 8 and 6, with the two ends of the cut shared. Points fall on both
    // axes, so the extent is 2 x 30 = 60.
    std::vector<fpVector2> twelve;
    for (int i = 0; i < 12; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 12.0;
        twelve.push_back({static_cast<float>(30.0 * std::cos(a)), static_cast<float>(30.0 * std::sin(a))});
    }
    std::vector<fpVector2> many;
    for (int i = 0; i < 200; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 200.0;
        many.push_back({static_cast<float>(40.0 * std::cos(a)), static_cast<float>(40.0 * std::sin(a))});
    }
    // With 2 points there is no polygon, so the collision box is used: 40 + 2 x 5 margin = 50.
    // Collinear points enclose no area, and points 0.1 units apart (about 0.0008 m) lie below
    // Box2D's linear slop; both end in a square of 120 units, or 1 m.
    const std::vector<Case> cases = {
        {"12 points give 2 pieces", twelve, 2, 60.0f},
        {"2 points: the box of the bounds grown by the margin", {{0.0f, 0.0f}, {10.0f, 0.0f}}, 1, 50.0f},
        {"4 collinear points: the fallback square",
         {{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}, {30.0f, 0.0f}},
         1,
         120.0f},
        {"duplicate points keep their hull",
         {{-20.0f, -20.0f}, {-20.0f, -20.0f}, {20.0f, -20.0f}, {20.0f, 20.0f}, {20.0f, 20.0f}, {-20.0f, 20.0f}},
         1,
         40.0f},
        {"3 points 0.1 apart: the fallback square", {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.0f, 0.1f}}, 1, 120.0f},
        // Neighbours on so fine a circle count as collinear and are thinned first.
        {"200 points are fanned into pieces", many, -1, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomWorld w;
        auto definition = Debris();
        auto object = std::make_unique<PhysicalObject>(definition);
        object->SetPosition({240.0f, 120.0f});
        object->points = c.points;
        // Only the two-point case shows this margin in its extent. Real outlines leave it out: the
        // 12 points measure 60, not 70.
        object->boundsMargin = {5.0f, 5.0f};
        ASSERT_NE(CreateBody(w.physics, *object, w.Maps()), nullptr);
        if (c.pieces < 0) {
            EXPECT_GE(FixtureCount(*object->body), 1);
        } else {
            EXPECT_EQ(FixtureCount(*object->body), c.pieces);
        }
        // Starts inverted, so that the first corner replaces both values. The box is gathered over
        // all fixtures, because a single piece of a split outline covers only part of it.
        b2Vec2 low(1e9f, 1e9f);
        b2Vec2 high(-1e9f, -1e9f);
        for (const b2Fixture* f = object->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            for (const b2Vec2& p : Corners(*f)) {
                low = b2Min(low, p);
                high = b2Max(high, p);
            }
        }
        EXPECT_NEAR(high.x - low.x, c.extent, 2.0f);
        EXPECT_NEAR(high.y - low.y, c.extent, 2.0f);
    }
}

TEST(PhysicalObjectBodyTest, DebrisMadeInAWallPassesThroughOnceAndFades)
{
    struct Case
    {
        std::string name;
        fpVector2 position;
        std::string tag;
        std::uint32_t mask;
        bool stuck;
        bool fading;
    };
    // The left wall is x 0..120; the room's inside begins at x 120.
    const std::vector<Case> cases = {
        {"across the wall", {120.0f, 120.0f}, "", 1024, true, true},
        {"across the wall with a tag text: no fade", {120.0f, 120.0f}, "loot", 1024, true, false},
        {"across the wall, not colliding with the interior", {120.0f, 120.0f}, "", 512, false, false},
        {"inside the room", {300.0f, 120.0f}, "", 1024, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomWorld w;
        // The box reaches 20 units to each side, so at x 120 it spans 100..140 and lies partly in
        // the wall, while at x 300 it spans 280..320 and touches no solid cell.
        auto object = std::make_unique<PhysicalObject>(Debris());
        object->fade.timeLeft = 3.0f;
        object->fade.duration = 0.8f;
        object->lootName = mapped_const_string_ref::Intern(c.tag.c_str());
        // The mask decides whether the walls matter at all: without the 1024 bit the same place in
        // the wall does not count as stuck.
        object->collideAgainst = static_cast<CollisionType>(c.mask);
        object->SetPosition(c.position);
        CreateBody(w.physics, *object, w.Maps());
        EXPECT_EQ(object->stuckInSolid, c.stuck);
        EXPECT_EQ(object->fade.running, c.fading);
        // Starting the fade replaces the time left with the duration, 3 becoming 0.8; without a
        // fade the 3 stays as it was.
        EXPECT_FLOAT_EQ(object->fade.timeLeft, c.fading ? 0.8f : 3.0f);
        // The flag is used up by creation whatever the outcome, so the check is made once.
        EXPECT_FALSE(object->checkSolidOnCreate);
    }
}

TEST(PhysicalObjectBodyTest, ARopeHoldsALampBelowItsCeiling)
{
    struct Case
    {
        std::string name;
        fpVector2 position;
        fpVector2 ceiling;
    };
    // The room's ceiling is y 60 inside; outside the map nothing is above, so the rope hangs 50 up. An
    // anchor within the chain's 1.2-unit skin starts inside it: the rope has no length.
    const std::vector<Case> cases = {
        {"under the ceiling", {300.0f, 130.0f}, {300.0f, 60.0f}},
        {"0.2 units under the ceiling", {300.0f, 80.2f}, {300.0f, 60.2f}},
        {"no ceiling", {-2000.0f, 160.0f}, {-2000.0f, 90.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomWorld w;
        auto definition = Debris();
        definition->Density = 1.0f;
        definition->GravityFactor = 1.0f;
        definition->LinearDamping = 0.0f;
        // The attachment is a fraction of the collision box: 0.5 across is -20 + 0.5 x 40 = 0, and
        // 0 down is the top edge at -20. That gives the anchor 20 units above the position.
        definition->Ropes.push_back({"rope", {0.5f, 0.0f}});
        // A rope without a texture is not hung.
        definition->Ropes.push_back({"", {0.0f, 0.0f}});
        PhysicalObject& lamp = w.Add(definition, c.position);
        ASSERT_EQ(lamp.ropeSegments.size(), 1u);
        const fpVector2 anchor(c.position.x, c.position.y - 20.0f);
        EXPECT_NEAR(lamp.ropeSegments[0].objectEnd.x, anchor.x, 0.01f);
        EXPECT_NEAR(lamp.ropeSegments[0].objectEnd.y, anchor.y, 0.01f);
        EXPECT_NEAR(lamp.ropeSegments[0].ceilingEnd.x, c.ceiling.x, 0.01f);
        EXPECT_NEAR(lamp.ropeSegments[0].ceilingEnd.y, c.ceiling.y, 0.05f);
        ASSERT_NE(w.physics.world->GetJointList(), nullptr);
        // Under the ceiling this is 110 - 60 = 50 units; within the skin both ends are at 60.2 and
        // it is 0.
        const float length = std::fabs(anchor.y - c.ceiling.y);
        // Pushed sideways, the lamp swings on the rope and never drops further than its length.
        lamp.body->ApplyLinearImpulseToCenter(b2Vec2(0.05f, 0.0f), true);
        // Two seconds of steps. The impulse would give a free box of 0.11 kg about 0.45 m/s,
        // enough to set it swinging.
        for (int i = 0; i < 120; ++i) {
            w.physics.world->Step(1.0f / 60.0f, 6, 2);
            // Follows the anchor, not the centre, through the body's rotation. The local point is
            // in metres, hence -20 / 120.
            const b2Vec2 end = lamp.body->GetWorldPoint(b2Vec2(0.0f, -20.0f / 120.0f));
            const float dx = end.x * 120.0f - c.ceiling.x;
            const float dy = end.y * 120.0f - c.ceiling.y;
            // The 3 units leave room for solver error. A failed ASSERT leaves the whole test, so
            // later cases do not run.
            ASSERT_LE(std::sqrt(dx * dx + dy * dy), length + 3.0f) << i;
        }
    }
}

} // namespace physical_object_body_test
} // namespace qrn
