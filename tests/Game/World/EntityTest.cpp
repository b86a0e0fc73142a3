/*
 * Checks what game objects share through Entity: the random seed, the conversion from positions to
 * tiles, the link to a Box2D body and the saved block. An attached body takes over as the source
 * of the position, in metres, while the entity reports units at 120 to the metre. The block tests
 * join these parts, because saving asks the body and loading moves it. The error test edits bytes
 * at fixed places of a written block, so it depends on the version coming first and the position
 * last.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace entity_test {

class PlainEntity : public Entity
{
public:
    PlainEntity() : Entity(EntityType::PhysicalObject) {}
};

// A Box2D world with one dynamic body at the given metres and angle.
struct BodyWorld
{
    // The world owns the body and frees it when destroyed, so the pointer is good for as long as
    // this struct lives. The tests declare the entity after it, which means the entity goes first.
    b2World world{b2Vec2(0.0f, 0.0f)};
    b2Body* body = nullptr;

    BodyWorld(float x, float y, float angle)
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(x, y);
        definition.angle = angle;
        body = world.CreateBody(&definition);
    }
};

TEST(EntityTest, ConstructionDrawsASeedAndSetsTheInitialValues)
{
    // A copy, not a reference: it advances on its own and predicts the draws. Equality of the two
    // generators after two constructions shows that each construction takes exactly one number.
    Random expected = *GetGlobalRandom();
    const auto first = std::make_unique<PlainEntity>();
    const auto second = std::make_unique<PlainEntity>();
    EXPECT_EQ(first->seed, expected.NextUInt());
    EXPECT_EQ(second->seed, expected.NextUInt());
    EXPECT_NE(first->seed, second->seed);
    EXPECT_EQ(*GetGlobalRandom(), expected);
    EXPECT_EQ(first->type, EntityType::PhysicalObject);
    // As a signed number, -1 has all bits set, so a new entity collides against every type.
    EXPECT_EQ(ToNumber(first->collideAgainst), -1);
    EXPECT_EQ(first->id, Entity::ID());
    EXPECT_EQ(TileMap().type, EntityType::TileMap);
}

TEST(EntityTest, TileOfAPointUsesThePivot)
{
    struct Case
    {
        fpVector2 position;
        fpVector2 pivot;
        iVector2 tile;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The results fit a cell of 120 by 60 units, with the pivot's plain numbers subtracted and the
    // result rounded to whole units before a division that rounds down. For the second case, 120 -
    // 0.5 = 119.5 becomes 120, column 1, and 60.5 - 1 = 59.5 becomes 60, row 1. Rounding down also
    // puts -1 in cell -1 rather than 0.
    const Case cases[] = {
        {{119.9f, 59.0f}, {0.5f, 1.0f}, {0, 0}},
        {{120.0f, 60.5f}, {0.5f, 1.0f}, {1, 1}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}, {0, 0}},
        {{-1.0f, -1.0f}, {0.0f, 0.0f}, {-1, -1}},
        {{239.4f, 119.4f}, {0.0f, 0.0f}, {1, 1}},
        {{239.5f, 119.5f}, {0.0f, 0.0f}, {2, 2}},
        // Values no cell can hold clamp instead of overflowing.
        {{1e30f, -1e30f}, {0.0f, 0.0f}, {1 << 30, -(1 << 30)}},
        {{nan, 0.0f}, {0.0f, 0.0f}, {-(1 << 30), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        PlainEntity entity;
        entity.pivot = c.pivot;
        entity.SetPosition(c.position);
        EXPECT_EQ(entity.GetTilePosition(), c.tile);
        // This entity is never moved, so the answer has to come from the point passed in and the
        // pivot, not from its own position.
        PlainEntity other;
        other.pivot = c.pivot;
        EXPECT_EQ(other.GetTileOfPoint(c.position), c.tile);
    }
}

TEST(EntityTest, APlayerStartStandsInTheRowAboveItsPoint)
{
    struct Case
    {
        fpVector2 position;
        iVector2 tile;
    };
    // A point on a row's edge belongs to the row above: y = 60 gives row 0, and 180 gives row 2.
    // There is a small margin below the edge, as 0.05 still gives row -1 while 60.2 is already in
    // row 1. Columns have no such shift, so x = 240 is column 2.
    const Case cases[] = {
        {{130, 60}, {1, 0}},  {{130, 60.2f}, {1, 1}}, {{119.9f, 0.05f}, {0, -1}},
        {{-1, 120}, {-1, 1}}, {{240, 180}, {2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerStart::TileOf(c.position), c.tile) << c.position.x << ", " << c.position.y;
}

TEST(EntityTest, BoundsAndCenterFollowThePosition)
{
    PlainEntity entity;
    entity.SetPosition({100, 50});
    entity.boundsOffset = {-10, -20};
    entity.boundsSize = {20, 40};
    // The offset runs from the position to the corner: 100 - 10 = 90 and 50 - 20 = 30. Half the
    // size added to that corner leads back to (100, 50), the centre.
    EXPECT_EQ(entity.GetBounds(), fpRect(90, 30, 20, 40));
    EXPECT_EQ(entity.GetCenter(), fpVector2(100, 50));
    EXPECT_EQ(entity.previousPosition, fpVector2(100, 50));
}

TEST(EntityTest, ABodyGivesThePositionInUnits)
{
    BodyWorld physics(1.0f, 2.0f, 0.3f);
    PlainEntity entity;
    entity.position = {5, 5};
    entity.body = physics.body;
    // The factor is rounded to float before it is widened, so 1.0 / k need not be exactly 120. The
    // exact comparison below holds because it repeats that rounding.
    const double k = static_cast<double>(1.0f / 120.0f);
    EXPECT_EQ(entity.GetPosition(), fpVector2(static_cast<float>(1.0 / k), static_cast<float>(2.0 / k)));
    // With this flag the entity reports its stored position although a body is attached.
    // SetPosition below runs with the flag cleared and updates both places.
    entity.keepOwnPosition = true;
    EXPECT_EQ(entity.GetPosition(), fpVector2(5, 5));
    entity.keepOwnPosition = false;

    entity.SetPosition({240, 120});
    EXPECT_FLOAT_EQ(physics.body->GetPosition().x, static_cast<float>(240 * k));
    EXPECT_FLOAT_EQ(physics.body->GetPosition().y, static_cast<float>(120 * k));
    // Box2D sets position and angle in one call, so moving a body has to pass its present angle
    // along or the body would turn.
    EXPECT_FLOAT_EQ(physics.body->GetAngle(), 0.3f);
    EXPECT_EQ(entity.position, fpVector2(240, 120));
    EXPECT_NEAR(entity.GetPosition().x, 240.0f, 1e-3f);
}

TEST(EntityBlockTest, SavesTheBodyPositionAndRestoresIt)
{
    BodyWorld physics(3.0f, -1.0f, 1.25f);
    PlainEntity entity;
    entity.id = Entity::ID(77);
    entity.sourceKey[0] = 4;
    entity.sourceKey[1] = 12;
    entity.originMapId = Entity::ID(2);
    entity.ownerMapId = Entity::ID(3);
    entity.collisionType = CollisionType::Actor | CollisionType::Door;
    entity.pivot = {0.5f, 1.0f};
    entity.position = {-5, -5}; // the body's position is saved instead
    entity.body = physics.body;
    // Taken from the body at (3, -1) metres, so about (360, -120) units and far from the stored
    // (-5, -5).
    const fpVector2 saved = entity.GetPosition();
    const std::vector<std::uint8_t> bytes = test::WriteBytes(static_cast<const Entity&>(entity));
    ASSERT_EQ(bytes.size(), 49u);

    // The angle differs from the 1.25 of the saved body. That it is still 0.75 after the read
    // shows that loading moves a body without turning it.
    BodyWorld target(0.0f, 0.0f, 0.75f);
    PlainEntity read;
    read.body = target.body;
    InputArchive input(bytes);
    read.Read(input);
    EXPECT_EQ(read.id, Entity::ID(77));
    EXPECT_EQ(read.sourceKey[1], 12);
    EXPECT_EQ(read.originMapId, Entity::ID(2));
    EXPECT_EQ(read.ownerMapId, Entity::ID(3));
    EXPECT_EQ(read.collisionType, CollisionType::Actor | CollisionType::Door);
    EXPECT_EQ(ToNumber(read.collideAgainst), -1);
    EXPECT_EQ(read.pivot, fpVector2(0.5f, 1.0f));
    EXPECT_EQ(read.seed, entity.seed);
    EXPECT_EQ(read.position, saved);
    EXPECT_EQ(read.previousPosition, saved);
    EXPECT_NEAR(target.body->GetPosition().x, 3.0f, 1e-6f);
    EXPECT_NEAR(target.body->GetPosition().y, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(target.body->GetAngle(), 0.75f);

    // Without a body the block reads back to the same bytes.
    PlainEntity plain;
    InputArchive again(bytes);
    plain.Read(again);
    EXPECT_EQ(test::WriteBytes(static_cast<const Entity&>(plain)), bytes);
}

TEST(EntityBlockTest, RefusesNewerVersionsShortBlocksAndPositionsABodyCannotTake)
{
    PlainEntity entity;
    std::vector<std::uint8_t> bytes = test::WriteBytes(static_cast<const Entity&>(entity));
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // The version is the first byte of the block and the current one is 0, so 1 already counts as
    // newer.
    std::vector<std::uint8_t> newer = bytes;
    newer[0] = 1;
    // The position is the block's last eight bytes.
    const auto withPosition = [&](float x, float y) {
        std::vector<std::uint8_t> edited = bytes;
        std::memcpy(edited.data() + edited.size() - 8, &x, 4);
        std::memcpy(edited.data() + edited.size() - 4, &y, 4);
        return edited;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Not-a-number and infinity are refused, but size alone is no reason: ±1e30 is finite and
    // reads without error. An empty text means that no error is expected.
    const Case cases[] = {
        {newer, "Invalid version"},
        {std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), "Unexpected end of stream"},
        {withPosition(nan, 0.0f), "Invalid entity position"},
        {withPosition(0.0f, -infinity), "Invalid entity position"},
        {withPosition(-1e30f, 1e30f), ""},
    };
    for (const Case& c : cases) {
        PlainEntity read;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(c.bytes);
                      read.Read(input);
                  }),
                  c.error);
    }
}

} // namespace entity_test
} // namespace qrn
