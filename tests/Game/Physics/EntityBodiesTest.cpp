/*
 * Checks how entities of several kinds get their Box2D bodies and fixtures. A test sets up an
 * entity, hands it with a b2World to one of the creation functions, and compares the body with the
 * fields written back into the entity. World units become metres by dividing by 120, so the
 * helpers here multiply by 120 to compare boxes in world units. An entity keeps its collision
 * category and mask in 32 bits, while a fixture's filter holds only the low 16, and several tests
 * look at both sides.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Physics/EntityBodies.h"
#include "Game/Physics/MapChains.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/Ladder.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"
#include "tests/Game/Physics/PhysicsTestSupport.h"

namespace qrn {
namespace entity_bodies_test {

// A bare entity for functions that need only the base class. It reports the type GameObject
// without being one, so it must not be given to code that casts by type.
class PlainEntity : public Entity
{
public:
    PlainEntity() : Entity(EntityType::GameObject) {}
};

// Gives the number as unsigned, so it can be combined with | and compared with plain hexadecimal
// literals without sign trouble.
std::uint32_t Bits(CollisionType type)
{
    return static_cast<std::uint32_t>(ToNumber(type));
}

TEST(EntityBodiesTest, BodiesCarryTheEntityItsMotionAndKind)
{
    struct Case
    {
        std::string name;
        bool dynamic;
        bool bullet;
        b2BodyType type;
    };
    const std::vector<Case> cases = {
        {"static", false, false, b2_staticBody},
        {"dynamic", true, false, b2_dynamicBody},
        {"dynamic bullet", true, true, b2_dynamicBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b2World world(b2Vec2(0.0f, 10.0f));
        PlainEntity entity;
        // The position and the linear velocity are scaled by 1 / 120, so 240 becomes 2 and 360
        // becomes 3. The angle of 0.5 and the angular velocity of 2 are passed on as they are.
        b2Body* body =
            CreateBodyForEntity(world, {240.0f, -60.0f}, {120.0f, 360.0f}, 0.5f, 2.0f, c.dynamic, c.bullet, entity);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(entity.body, body);
        EXPECT_EQ(GetBodyEntity(*body), &entity);
        EXPECT_EQ(body->GetType(), c.type);
        EXPECT_EQ(body->IsBullet(), c.bullet);
        EXPECT_TRUE(body->IsEnabled());
        EXPECT_TRUE(body->IsSleepingAllowed());
        EXPECT_FALSE(body->IsFixedRotation());
        EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f);
        EXPECT_FLOAT_EQ(body->GetPosition().y, -0.5f);
        EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
        EXPECT_EQ(body->GetLinearDamping(), 0.0f);
        EXPECT_EQ(body->GetGravityScale(), 1.0f);
        // Box2D does not move static bodies, so the velocities only mean something for the dynamic
        // cases.
        if (c.dynamic) {
            EXPECT_TRUE(body->IsAwake());
            EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 1.0f);
            EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 3.0f);
            EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 2.0f);
        }
    }
}

// The box of a fixture in world units relative to its body, without Box2D's skin.
fpRect FixtureBox(const b2Fixture& fixture)
{
    b2AABB box;
    // With an identity transform the box comes out relative to the body. Box2D widens a polygon's
    // box by its radius on each side: a shape 1 m wide measures 1 + 2r, and taking off 2r and
    // multiplying by 120 gives 120 again.
    fixture.GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)), 0);
    const float skin = fixture.GetShape()->m_radius;
    return {(box.lowerBound.x + skin) * 120.0f, (box.lowerBound.y + skin) * 120.0f,
            (box.upperBound.x - box.lowerBound.x - 2.0f * skin) * 120.0f,
            (box.upperBound.y - box.lowerBound.y - 2.0f * skin) * 120.0f};
}

void ExpectBox(const fpRect& actual, const fpRect& expected)
{
    // The tolerance allows for the rounding on the way to metres and back.
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

// A static body with a main fixture of the entity's grown bounds.
struct FixtureWorld
{
    // The world owns the body and the fixture, and the entity only points to them. Members are
    // destroyed in reverse order, so the world goes last.
    b2World world{b2Vec2(0.0f, 10.0f)};
    PlainEntity entity;

    FixtureWorld()
    {
        // The margin is added on both sides: horizontally -20 - 5 = -25, and 40 + 2 * 5 = 50 wide.
        entity.boundsOffset = {-20.0f, -40.0f};
        entity.boundsSize = {40.0f, 80.0f};
        entity.boundsMargin = {5.0f, 10.0f};
        CreateBodyForEntity(world, {0.0f, 0.0f}, {}, 0.0f, 0.0f, false, false, entity);
        b2PolygonShape shape;
        SetBoxShape(shape, GrownBounds(entity));
        b2FixtureDef definition;
        // The definition only borrows the shape. Box2D clones it when the fixture is created, so a
        // local variable is enough.
        definition.shape = &shape;
        // The tests reach the main fixture through this field, so the constructor has to fill it
        // before any of them runs.
        entity.fixture = CreateMainFixture(*entity.body, definition);
    }
};

TEST(EntityBodiesTest, CategoryAndMaskReachTheMainFixtureInTheirLowSixteenBits)
{
    FixtureWorld w;
    // Box2D's own default category is 1, so a 0 shows that the fixture was given the entity's
    // still empty category.
    EXPECT_EQ(w.entity.fixture->GetFilterData().categoryBits, 0);

    // With true the bits replace the whole category. Hat is 0x400 and Interior 0x10000; the entity
    // keeps both, but Interior lies above bit 15 and does not fit into the fixture's filter.
    SetCategoryBits(Bits(CollisionType::Hat) | Bits(CollisionType::Interior), w.entity, true);
    EXPECT_EQ(Bits(w.entity.collisionType), 0x10400u);
    EXPECT_EQ(w.entity.fixture->GetFilterData().categoryBits, 0x0400);

    SetCategoryBits(Bits(CollisionType::Debris), w.entity, true);
    // With false the bits are added to those already there: 0x200 | 0x10000 = 0x10200. The Hat bit
    // is gone because the call before replaced it.
    SetCategoryBits(Bits(CollisionType::Interior), w.entity, false);
    EXPECT_EQ(Bits(w.entity.collisionType), 0x10200u);
    EXPECT_EQ(w.entity.fixture->GetFilterData().categoryBits, 0x0200);

    // Bit 17 of the mask stays with the entity alone, and the category set earlier must survive
    // the change of the mask.
    SetCollisionMask(0x20003u, w.entity);
    EXPECT_EQ(Bits(w.entity.collideAgainst), 0x20003u);
    EXPECT_EQ(w.entity.fixture->GetFilterData().maskBits, 0x0003);
    EXPECT_EQ(w.entity.fixture->GetFilterData().categoryBits, 0x0200);
}

TEST(EntityBodiesTest, ResizedMainFixtureIsTheNewBoundsWithTheOldMaterial)
{
    FixtureWorld w;
    b2Fixture& old = *w.entity.fixture;
    // Each value set here differs from Box2D's default, so a property that was not carried over to
    // the new fixture would show up below.
    old.SetFriction(0.7f);
    old.SetRestitution(0.3f);
    old.SetDensity(2.0f);
    old.SetSensor(true);
    b2Filter filter;
    filter.categoryBits = 5;
    filter.maskBits = 9;
    filter.groupIndex = -2;
    old.SetFilterData(filter);

    w.entity.boundsOffset = {0.0f, -120.0f};
    w.entity.boundsSize = {60.0f, 120.0f};
    w.entity.boundsMargin = {0.0f, 0.0f};
    ResizeMainFixture(w.entity, old);

    // The fixture is taken afresh from the body, as the reference to the old one must not be used
    // after the resize. A null next pointer shows that no second fixture was left beside it.
    b2Fixture* fixture = w.entity.body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->GetNext(), nullptr);
    EXPECT_EQ(w.entity.fixture, fixture);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.7f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.3f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 2.0f);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 5);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 9);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, -2);
    EXPECT_EQ(fixture->GetUserData().pointer, 0u);
    // The margin is now zero, so the fixture matches the new bounds exactly. The values of the old
    // box must not linger in it.
    ExpectBox(FixtureBox(*fixture), {0.0f, -120.0f, 60.0f, 120.0f});
}

// A 4 x 3 map at (600, 300) with one solid cell at column 1, row 1: x 720..840, y 360..420.
std::unique_ptr<TileMap> SolidCellMap(bool withBounds)
{
    auto map = std::make_unique<TileMap>();
    auto tileset = std::make_shared<Tileset>();
    // Two tiles make the index 1, used by the solid cell, a valid one.
    tileset->Tiles.resize(2);
    auto layer = std::make_shared<TileMapLayer>();
    layer->SetCells(tileset, 4, 3);
    // A cell word holds the tile index and its flags together. Cells are 120 by 60, so column 1
    // starts at 600 + 120 = 720 and row 1 at 300 + 60 = 360.
    layer->CellAt(1, 1) = 1 | cell::kSolid;
    map->Layers.push_back(layer);
    map->ForegroundIndex = 0;
    map->SetPosition({600.0f, 300.0f});
    // Without this size the map has an empty rectangle, and the last case relies on such a map
    // being skipped even though its cell is solid.
    if (withBounds)
        map->boundsSize = {480.0f, 180.0f};
    return map;
}

TEST(EntityBodiesTest, PolygonsAreEmbeddedWhenAnEdgeMeetsASolidCell)
{
    struct Case
    {
        std::string name;
        std::vector<fpVector2> points;
        bool mapBounds;
        bool embedded;
    };
    // Only the edges count, not the area they enclose. In the first case the edge from x 700 to
    // 760 at y 380 enters the cell at x 720. The four edges around the cell run at y 350 and 440
    // and x 700 and 850, all outside 720..840 by 360..420, so that polygon is not embedded.
    // Repeated points add edges of zero length, which are passed over while the real edge between
    // them still counts.
    const std::vector<Case> cases = {
        {"across the solid cell", {{700.0f, 380.0f}, {760.0f, 380.0f}, {760.0f, 400.0f}}, true, true},
        {"inside the solid cell", {{740.0f, 370.0f}, {780.0f, 370.0f}, {780.0f, 400.0f}}, true, true},
        {"in open cells", {{620.0f, 310.0f}, {700.0f, 310.0f}, {700.0f, 350.0f}}, true, false},
        {"around the cell, edges clear of it",
         {{700.0f, 350.0f}, {850.0f, 350.0f}, {850.0f, 440.0f}, {700.0f, 440.0f}},
         true,
         false},
        {"repeated points", {{700.0f, 380.0f}, {700.0f, 380.0f}, {760.0f, 380.0f}, {760.0f, 380.0f}}, true, true},
        {"one point", {{750.0f, 380.0f}}, true, false},
        // Every edge has zero length: none is cast, though the spot lies in the solid cell.
        {"all points on one spot in the solid cell",
         {{750.0f, 380.0f}, {750.0f, 380.0f}, {750.0f, 380.0f}},
         true,
         false},
        {"a map without a rectangle is not looked at",
         {{700.0f, 380.0f}, {760.0f, 380.0f}, {760.0f, 400.0f}},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto map = SolidCellMap(c.mapBounds);
        OutlinePolygon polygon;
        polygon.world = c.points;
        EXPECT_EQ(IsPolygonEmbedded({polygon}, {map.get()}), c.embedded);
    }
}

TEST(EntityBodiesTest, LaddersStandOnTheirFootInCategoryLadder)
{
    struct Case
    {
        std::string name;
        std::int32_t rows;
        std::uint32_t category; // before
        std::uint32_t mask;
    };
    const std::vector<Case> cases = {
        {"three rows, no category", 3, 0, 0xffffffffu},
        {"one row keeps its interaction bit", 1, 16, 0x21u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b2World world(b2Vec2(0.0f, 10.0f));
        Ladder ladder;
        ladder.length = c.rows;
        ladder.SetPosition({360.0f, 240.0f});
        ladder.collisionType = static_cast<CollisionType>(c.category);
        // Going through int32_t turns 0xffffffff into -1, which has the same 32 bits, so the full
        // mask reaches the entity.
        ladder.collideAgainst = static_cast<CollisionType>(static_cast<std::int32_t>(c.mask));
        b2Body* body = CreateLadderBody(world, ladder);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_staticBody);
        EXPECT_EQ(GetBodyEntity(*body), &ladder);
        EXPECT_FLOAT_EQ(body->GetPosition().x, 3.0f);
        EXPECT_FLOAT_EQ(body->GetPosition().y, 2.0f);
        ASSERT_EQ(ladder.fixture, body->GetFixtureList());
        ASSERT_NE(ladder.fixture, nullptr);
        const float h = 60.0f * static_cast<float>(c.rows);
        // The body sits at the ladder's foot and y grows downward, so the box reaches up from 0.
        // Three rows of 60 give y -180 to 0.
        ExpectBox(FixtureBox(*ladder.fixture), {-60.0f, -h, 120.0f, h});
        // The bounds are derived from the number of rows and written back to the ladder, where
        // this test had set none.
        EXPECT_EQ(ladder.boundsOffset.y, -h);
        EXPECT_EQ(ladder.boundsSize.y, h);
        EXPECT_FALSE(ladder.fixture->IsSensor());
        // The ladder bit 8 is added and does not replace what was there: 16 | 8 = 24 keeps the
        // interaction bit.
        EXPECT_EQ(Bits(ladder.collisionType), c.category | 8u);
        EXPECT_EQ(ladder.fixture->GetFilterData().categoryBits, c.category | 8u);
        EXPECT_EQ(ladder.fixture->GetFilterData().maskBits, c.mask & 0xffffu);
    }
}

TEST(EntityBodiesTest, RectangleShapesAreSensorsWithTheShapeBit)
{
    b2World world(b2Vec2(0.0f, 10.0f));
    ShapeObject rectangle(ShapeObject::kRectangle);
    rectangle.size = {200.0f, 100.0f};
    rectangle.collisionType = CollisionType::Interaction;
    b2Body* body = CreateShapeObjectBody(world, rectangle);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(rectangle.fixture, nullptr);
    EXPECT_TRUE(rectangle.fixture->IsSensor());
    // The rectangle is centred on its body, so a size of 200 by 100 starts at (-100, -50).
    ExpectBox(FixtureBox(*rectangle.fixture), {-100.0f, -50.0f, 200.0f, 100.0f});
    // The shape bit 256 joins the interaction bit 16 already set, in the entity as well as in the
    // fixture's filter.
    EXPECT_EQ(Bits(rectangle.collisionType), 16u | 256u);
    EXPECT_EQ(rectangle.fixture->GetFilterData().categoryBits, 16u | 256u);

    ShapeObject point(ShapeObject::kPoint);
    point.size = {1.0f, 1.0f};
    body = CreateShapeObjectBody(world, point);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(point.body, body);
    // A point still gets a body that the entity refers to, but no fixture, so its size plays no
    // part and entity.fixture stays null.
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    EXPECT_EQ(point.fixture, nullptr);
}

TEST(EntityBodiesTest, TileMapBodiesTakeTheLayerRectangleAndTheirChains)
{
    b2World world(b2Vec2(0.0f, 10.0f));
    auto map = std::make_unique<TileMap>();
    test::GiveWalledRoom(*map, 5, 4);
    map->SetPosition({-600.0f, 120.0f});
    // The map is passed twice: as the one to get a body, and in the list of maps that the chains
    // are built from.
    b2Body* body = CreateTileMapBody(world, *map, {map.get()});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(body->GetPosition().x, -5.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 1.0f);
    ExpectBox(map->GetBounds(), {-600.0f, 120.0f, 600.0f, 240.0f});
    // The room's inside (x 120..480, y 60..180 of the map) is one loop.
    ASSERT_NE(body->GetFixtureList(), nullptr);
    const b2Fixture& chain = *body->GetFixtureList();
    EXPECT_EQ(chain.GetNext(), nullptr);
    EXPECT_EQ(GetChainSource(chain), map.get());
    ASSERT_EQ(chain.GetType(), b2Shape::e_chain);
    const auto& shape = *static_cast<const b2ChainShape*>(chain.GetShape());
    b2AABB box;
    // Chain vertices are stored relative to the body, so each is turned into a world point before
    // the box is grown. Starting from the first vertex avoids an invented starting box.
    box.lowerBound = box.upperBound = body->GetWorldPoint(shape.m_vertices[0]);
    for (int i = 1; i < shape.m_count; ++i) {
        box.lowerBound = b2Min(box.lowerBound, body->GetWorldPoint(shape.m_vertices[i]));
        box.upperBound = b2Max(box.upperBound, body->GetWorldPoint(shape.m_vertices[i]));
    }
    // The room's inside moved by the map's position: -600 + 120 = -480 and -600 + 480 = -120
    // across, 120 + 60 = 180 and 120 + 180 = 300 down.
    EXPECT_NEAR(box.lowerBound.x * 120.0f, -480.0f, 0.01f);
    EXPECT_NEAR(box.lowerBound.y * 120.0f, 180.0f, 0.01f);
    EXPECT_NEAR(box.upperBound.x * 120.0f, -120.0f, 0.01f);
    EXPECT_NEAR(box.upperBound.y * 120.0f, 300.0f, 0.01f);
}

TEST(EntityBodiesTest, GameObjectsGetTheirBoxMaterialAndInteractionSensor)
{
    // Four zeros mean that the definition names no area, and the sensor is then derived from the
    // object's own box.
    constexpr std::array<std::int32_t, 4> kNoArea{0, 0, 0, 0};
    struct Case
    {
        std::string name;
        std::int32_t kind;
        bool interactive;
        std::array<std::int32_t, 4> area;
        bool disabledRemovesCollision;
        bool enabled;
        float density;
        float friction;
        std::uint32_t category;
        bool sensor;
        fpRect sensorBox;
    };
    const fpRect none;
    // Without an area the sensor is the grown box drawn in by 10 on each side: -35 + 10 = -25 and
    // 70 - 20 = 50 across, -100 + 10 = -90 and 100 - 20 = 80 down. A given area is taken as it is,
    // with neither margin nor inset. The category falls to 32 only when the object is interactive,
    // is disabled and has the flag set; otherwise it stays 128.
    const std::vector<Case> cases = {
        {"a unit is dense and rough", 1, false, kNoArea, false, true, 1.0f, 0.3f, 128, false, none},
        {"a crate", 0, false, kNoArea, false, true, 0.0f, 0.2f, 128, false, none},
        {"an area-less console senses 10 inside its box",
         0,
         true,
         kNoArea,
         false,
         true,
         0.0f,
         0.2f,
         128,
         true,
         {-25.0f, -90.0f, 50.0f, 80.0f}},
        {"a console with an area senses exactly it",
         0,
         true,
         {-50, -150, 100, 40},
         false,
         true,
         0.0f,
         0.2f,
         128,
         true,
         {-50.0f, -150.0f, 100.0f, 40.0f}},
        {"disabled, its collision is background",
         0,
         true,
         kNoArea,
         true,
         false,
         0.0f,
         0.2f,
         32,
         true,
         {-25.0f, -90.0f, 50.0f, 80.0f}},
        {"enabled, its collision stays",
         0,
         true,
         kNoArea,
         true,
         true,
         0.0f,
         0.2f,
         128,
         true,
         {-25.0f, -90.0f, 50.0f, 80.0f}},
        {"disabled, not interactive: the flag is not looked at", 0, false, kNoArea, true, false, 0.0f, 0.2f, 128, false,
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
        definition->FixtureBoundsMargin = {5.0f, 0.0f};
        definition->CollisionType = CollisionType::CoverHard;
        definition->InteractionType = c.interactive ? static_cast<InteractionTriggers>(1) : InteractionTriggers::None;
        definition->Area = c.area;
        definition->DisabledRemovesCollision = c.disabledRemovesCollision;
        b2World world(b2Vec2(0.0f, 10.0f));
        GameObject object(c.kind, definition);
        // This has to be set before the body is created, because the creation picks the category
        // from it.
        object.interaction.Enabled = c.enabled;
        object.collideAgainst = CollisionType::Actor;
        b2Body* body = CreateGameObjectBody(world, object);
        ASSERT_NE(body, nullptr);
        // Units are static here as well; the kind only changes density and friction.
        EXPECT_EQ(body->GetType(), b2_staticBody);
        ASSERT_NE(object.fixture, nullptr);
        ExpectBox(FixtureBox(*object.fixture), {-35.0f, -100.0f, 70.0f, 100.0f});
        EXPECT_FALSE(object.fixture->IsSensor());
        EXPECT_FLOAT_EQ(object.fixture->GetDensity(), c.density);
        EXPECT_FLOAT_EQ(object.fixture->GetFriction(), c.friction);
        EXPECT_EQ(Bits(object.collisionType), c.category);
        EXPECT_EQ(object.fixture->GetFilterData().categoryBits, c.category);
        EXPECT_EQ(object.fixture->GetFilterData().maskBits, 1);
        const b2Fixture* sensor = nullptr;
        int count = 0;
        // The sensor is found as the fixture that is not the main one. The count makes sure that
        // there is at most one such fixture, so the last one found is the only one.
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            ++count;
            if (f != object.fixture)
                sensor = f;
        }
        EXPECT_EQ(count, c.sensor ? 2 : 1);
        if (c.sensor) {
            ASSERT_NE(sensor, nullptr);
            EXPECT_TRUE(sensor->IsSensor());
            // The sensor's filter is its own: category 16 and a full mask, whatever the main
            // fixture has and even when the object is disabled.
            EXPECT_EQ(sensor->GetFilterData().categoryBits, 16);
            EXPECT_EQ(sensor->GetFilterData().maskBits, 0xffff);
            ExpectBox(FixtureBox(*sensor), c.sensorBox);
        }
    }
}

} // namespace entity_bodies_test
} // namespace qrn
