#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Physics/PhysicsWorld.h"
#include "Game/Physics/SegmentBoundsQuery.h"
#include "Game/World/Entity.h"

namespace qrn {
namespace physics_queries_test {

class PlainEntity : public Entity
{
public:
    PlainEntity() : Entity(EntityType::GameObject) {}
};

float Metres(float units)
{
    return static_cast<float>(UnitsToMetres(units));
}

// A physics world without gravity whose entities are static boxes: the bounds grown by the margin,
// in the category given, optionally with a sensor of another category over the same box.
struct QueryWorld
{
    PhysicsWorld physics;
    std::vector<std::unique_ptr<PlainEntity>> entities;

    QueryWorld() { physics.Create(); }

    b2World& World() { return *physics.world; }

    b2Body* AddBody(const fpVector2& position, const fpRect& box, std::uint16_t category)
    {
        b2BodyDef definition;
        definition.position.Set(Metres(position.x), Metres(position.y));
        b2Body* body = physics.world->CreateBody(&definition);
        b2PolygonShape shape;
        shape.SetAsBox(Metres(box.width / 2.0f), Metres(box.height / 2.0f),
                       b2Vec2(Metres(box.x + box.width / 2.0f), Metres(box.y + box.height / 2.0f)), 0.0f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.filter.categoryBits = category;
        body->CreateFixture(&fixture);
        return body;
    }

    // Bounds offset and size are the rectangle relative to the position; the fixture adds the margin.
    PlainEntity& Add(const fpVector2& position, const fpRect& bounds, std::uint16_t category,
                     const fpVector2& margin = {}, std::uint16_t sensorCategory = 0)
    {
        auto entity = std::make_unique<PlainEntity>();
        entity->boundsOffset = {bounds.x, bounds.y};
        entity->boundsSize = {bounds.width, bounds.height};
        entity->boundsMargin = margin;
        const fpRect grown(bounds.x - margin.x, bounds.y - margin.y, bounds.width + 2.0f * margin.x,
                           bounds.height + 2.0f * margin.y);
        entity->body = AddBody(position, grown, category);
        entity->fixture = entity->body->GetFixtureList();
        if (sensorCategory != 0) {
            b2PolygonShape shape = *static_cast<const b2PolygonShape*>(entity->fixture->GetShape());
            b2FixtureDef sensor;
            sensor.shape = &shape;
            sensor.isSensor = true;
            sensor.filter.categoryBits = sensorCategory;
            entity->body->CreateFixture(&sensor);
        }
        SetBodyEntity(*entity->body, entity.get());
        entities.push_back(std::move(entity));
        return *entities.back();
    }
};

// A 40 x 80 box centred on its position.
const fpRect kCentred(-20.0f, -40.0f, 40.0f, 80.0f);

TEST(PhysicsQueriesTest, TheBodyCarriesItsEntity)
{
    QueryWorld w;
    PlainEntity& entity = w.Add({0.0f, 0.0f}, kCentred, 1);
    EXPECT_EQ(GetBodyEntity(*entity.body), &entity);
    EXPECT_EQ(GetBodyEntity(*w.physics.ground), nullptr);
}

TEST(PhysicsQueriesTest, RectangleQueryReportsEachMatchingFixture)
{
    struct Case
    {
        std::uint32_t mask;
        int reports;
    };
    // Body fixture "actor", sensor "interactable": an entity is reported once per matching fixture.
    const Case cases[] = {{0, 0}, {1, 1}, {2048, 1}, {1 | 2048, 2}, {0xFFFFFFFFu, 2}, {4 | 64, 0}};
    for (const Case& c : cases) {
        QueryWorld w;
        PlainEntity& object = w.Add({300.0f, 300.0f}, kCentred, 1, {}, 2048);
        // A body without an entity is never reported, whatever its category.
        w.AddBody({300.0f, 300.0f}, kCentred, 0xFFFF);
        PlainEntity elsewhere;
        Entity* earlier = &elsewhere;
        std::vector<Entity*> out = {earlier};
        EXPECT_TRUE(PhysicsWorld::GetObjectsInRect(c.mask, w.World(), fpRect(290.0f, 290.0f, 5.0f, 5.0f), out));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(1 + c.reports)) << c.mask;
        // The list is appended to, never cleared.
        EXPECT_EQ(out.front(), earlier);
        for (std::size_t i = 1; i < out.size(); ++i)
            EXPECT_EQ(out[i], &object) << c.mask;
    }
}

TEST(PhysicsQueriesTest, RectangleQueryFindsOnlyWhatOverlapsWithinTheSkin)
{
    struct Case
    {
        float gap; // units between the fixture's right side and the query rectangle
        bool found;
    };
    // The polygon skin (1.2 units on each shape) makes a hair of a gap still count.
    const Case cases[] = {{-10.0f, true}, {0.0f, true}, {1.1f, true}, {3.0f, false}, {30.0f, false}};
    for (const Case& c : cases) {
        QueryWorld w;
        PlainEntity& entity = w.Add({0.0f, 0.0f}, fpRect(0.0f, 0.0f, 120.0f, 60.0f), 1);
        std::vector<Entity*> out;
        PhysicsWorld::GetObjectsInRect(1, w.World(), fpRect(120.0f + c.gap, 10.0f, 50.0f, 20.0f), out);
        EXPECT_EQ(out.size(), c.found ? 1u : 0u) << c.gap;
        if (c.found && !out.empty()) {
            EXPECT_EQ(out.front(), &entity);
        }
    }
}

TEST(PhysicsQueriesTest, ObjectBoundsHoldEveryRectangleThatARectangleQueryFindsSomethingIn)
{
    QueryWorld w;
    PlainEntity& box = w.Add({0.0f, 0.0f}, fpRect(0.0f, 0.0f, 120.0f, 60.0f), 1);
    // Another category, and a body without an entity: neither has bounds for mask 1.
    w.Add({600.0f, 0.0f}, kCentred, 2);
    w.AddBody({-600.0f, 0.0f}, kCentred, 1);
    const fpRect region(-1000.0f, -500.0f, 2000.0f, 1000.0f);

    std::vector<fpRect> bounds;
    PhysicsWorld::GetObjectBoundsInRect(1, w.World(), region, bounds);
    ASSERT_EQ(bounds.size(), 1u);
    // The fixture's box with a few units of skin.
    EXPECT_LT(bounds[0].x, 0.0f);
    EXPECT_GT(bounds[0].x, -10.0f);
    EXPECT_GT(bounds[0].Right(), 120.0f);
    EXPECT_LT(bounds[0].Right(), 130.0f);

    // Small rectangles along every side, from inside the box to well clear of it: each one the
    // query finds the box in meets its bounds, and the far ones do not.
    int found = 0;
    for (float gap = -6.0f; gap <= 30.0f; gap += 0.25f) {
        const fpRect around[] = {
            {120.0f + gap, 20.0f, 10.0f, 10.0f},     {-10.0f - gap, 20.0f, 10.0f, 10.0f},
            {50.0f, 60.0f + gap, 10.0f, 10.0f},      {50.0f, -10.0f - gap, 10.0f, 10.0f},
            {120.0f + gap, 60.0f + gap, 5.0f, 5.0f}, {-5.0f - gap, -5.0f - gap, 5.0f, 5.0f},
        };
        for (const fpRect& rect : around) {
            std::vector<Entity*> out;
            PhysicsWorld::GetObjectsInRect(1, w.World(), rect, out);
            if (!out.empty()) {
                ++found;
                EXPECT_EQ(out.front(), &box);
                EXPECT_TRUE(PhysicsWorld::MeetsAnyBounds(bounds, rect)) << rect.x << ", " << rect.y;
            }
            if (gap >= 10.0f) {
                EXPECT_FALSE(PhysicsWorld::MeetsAnyBounds(bounds, rect)) << rect.x << ", " << rect.y;
            }
        }
    }
    EXPECT_GT(found, 0);

    // Only what a query inside the region can report: the category's own bounds, and none for a
    // region far from every body.
    bounds.clear();
    PhysicsWorld::GetObjectBoundsInRect(2, w.World(), region, bounds);
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_GT(bounds[0].x, 500.0f);
    bounds.clear();
    PhysicsWorld::GetObjectBoundsInRect(1 | 2, w.World(), fpRect(3000.0f, 3000.0f, 100.0f, 100.0f), bounds);
    EXPECT_TRUE(bounds.empty());
    EXPECT_FALSE(PhysicsWorld::MeetsAnyBounds(bounds, fpRect(0.0f, 0.0f, 10.0f, 10.0f)));
}

TEST(PhysicsQueriesTest, OverlapTestSeesOnlyActors)
{
    struct Case
    {
        std::uint16_t category;
        float left; // of the query rectangle; the fixture spans 0 to 120
        bool overlaps;
    };
    const Case cases[] = {
        {1, 50.0f, true},       {1 | 64, 50.0f, true}, {2 | 4 | 2048, 50.0f, false},
        {0xFFFE, 50.0f, false}, {1, 200.0f, false},
    };
    for (const Case& c : cases) {
        QueryWorld w;
        w.Add({0.0f, 0.0f}, fpRect(0.0f, 0.0f, 120.0f, 60.0f), c.category);
        EXPECT_EQ(PhysicsWorld::OverlapsObjects(w.World(), fpRect(c.left, 10.0f, 20.0f, 20.0f)), c.overlaps)
            << c.category << " at " << c.left;
    }
}

TEST(PhysicsQueriesTest, TraceHitsComeBackOrderedByFraction)
{
    QueryWorld w;
    // Made out of order along the ray; a 40 x 80 box centred on each position.
    PlainEntity& far = w.Add({1000.0f, 0.0f}, kCentred, 1);
    PlainEntity& near = w.Add({300.0f, 0.0f}, kCentred, 1);
    PlainEntity& middle = w.Add({600.0f, 0.0f}, kCentred, 128);
    // Outside the mask: never reported.
    w.Add({450.0f, 0.0f}, kCentred, 2);
    // An earlier hit in the list keeps its place among equal fractions and is sorted with the rest.
    TraceHit earlier;
    earlier.fraction = 0.2f;
    std::vector<TraceHit> out = {earlier};

    w.physics.TraceObjects({0.0f, 0.0f}, {2000.0f, 0.0f}, 1 | 128, out, false);
    ASSERT_EQ(out.size(), 4u);
    const Entity* order[] = {&near, nullptr, &middle, &far};
    const float left[] = {280.0f, 0.0f, 580.0f, 980.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].entity, order[i]) << i;
        if (order[i] == nullptr)
            continue;
        EXPECT_NEAR(out[i].point.x, left[i], 0.01f) << i;
        EXPECT_NEAR(out[i].point.y, 0.0f, 0.01f) << i;
        EXPECT_NEAR(out[i].fraction, left[i] / 2000.0f, 1e-5f) << i;
        EXPECT_FLOAT_EQ(out[i].remainder, 1.0f - out[i].fraction) << i;
        EXPECT_FLOAT_EQ(out[i].normal.x, -1.0f) << i;
        EXPECT_FLOAT_EQ(out[i].normal.y, 0.0f) << i;
    }

    // Equal fractions keep their order in the list.
    TraceHit first;
    first.fraction = 0.5f;
    TraceHit second = first;
    second.point = {1.0f, 1.0f};
    std::vector<TraceHit> ties = {first, second};
    w.physics.TraceObjects({0.0f, 0.0f}, {2000.0f, 0.0f}, 1, ties, false);
    ASSERT_EQ(ties.size(), 4u);
    EXPECT_EQ(ties[0].entity, &near);
    EXPECT_EQ(ties[1].entity, &far);
    EXPECT_EQ(ties[2].point, first.point);
    EXPECT_EQ(ties[3].point, second.point);
}

TEST(PhysicsQueriesTest, NearestOnlyPutsTheNearestHitFirst)
{
    QueryWorld w;
    PlainEntity& near = w.Add({300.0f, 0.0f}, kCentred, 1);
    w.Add({1000.0f, 0.0f}, kCentred, 1);
    w.Add({600.0f, 0.0f}, kCentred, 1);
    std::vector<TraceHit> out;
    w.physics.TraceObjects({0.0f, 0.0f}, {2000.0f, 0.0f}, 1, out, true);
    ASSERT_FALSE(out.empty());
    // Box2D clips the ray at each hit, so farther ones may come before the nearest but never after.
    EXPECT_EQ(out.front().entity, &near);
    EXPECT_NEAR(out.front().point.x, 280.0f, 0.01f);
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_LE(out[i - 1].fraction, out[i].fraction);
}

TEST(PhysicsQueriesTest, StartInsideIsAHitAtTheStartWithTheNearestSideNormal)
{
    struct Case
    {
        fpVector2 start;
        fpVector2 normal;
    };
    // The entity's box grown by its margin is 75..125 by 155..245.
    const Case cases[] = {
        {{77.0f, 200.0f}, {-1.0f, 0.0f}}, {{123.0f, 200.0f}, {1.0f, 0.0f}}, {{100.0f, 157.0f}, {0.0f, -1.0f}},
        {{100.0f, 243.0f}, {0.0f, 1.0f}}, {{80.0f, 160.0f}, {0.0f, -1.0f}}, {{74.998f, 200.0f}, {-1.0f, 0.0f}},
        {{100.0f, 200.0f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        QueryWorld w;
        PlainEntity& entity = w.Add({100.0f, 200.0f}, kCentred, 1, {5.0f, 5.0f});
        std::vector<TraceHit> out;
        w.physics.TraceObjects(c.start, {-500.0f, -500.0f}, 1, out, false);
        ASSERT_FALSE(out.empty()) << c.start.x << "," << c.start.y;
        EXPECT_EQ(out.front().entity, &entity);
        EXPECT_EQ(out.front().point, c.start);
        EXPECT_EQ(out.front().normal, c.normal) << c.start.x << "," << c.start.y;
        EXPECT_EQ(out.front().fraction, 0.0f);
        EXPECT_EQ(out.front().remainder, 1.0f);
    }
}

TEST(PhysicsQueriesTest, AStartJustOutsideTheBoxIsNoStartInsideHit)
{
    QueryWorld w;
    // Box 75..125: a start 1 unit left of it lies within the fixture's skin but outside the box.
    PlainEntity& entity = w.Add({100.0f, 200.0f}, kCentred, 1, {5.0f, 5.0f});
    std::vector<TraceHit> out;
    w.physics.TraceObjects({74.0f, 200.0f}, {200.0f, 200.0f}, 1, out, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().entity, &entity);
    EXPECT_GT(out.front().fraction, 0.0f);
    EXPECT_NEAR(out.front().point.x, 75.0f, 0.01f);
}

TEST(PhysicsQueriesTest, NearestOnlyStopsAtAStartInsideHit)
{
    QueryWorld w;
    PlainEntity& inside = w.Add({0.0f, 0.0f}, kCentred, 1);
    w.Add({300.0f, 0.0f}, kCentred, 1);
    std::vector<TraceHit> out;
    w.physics.TraceObjects({0.0f, 0.0f}, {1000.0f, 0.0f}, 1, out, true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().entity, &inside);
    EXPECT_EQ(out.front().fraction, 0.0f);

    // Without it the ray goes on through both.
    out.clear();
    w.physics.TraceObjects({0.0f, 0.0f}, {1000.0f, 0.0f}, 1, out, false);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.front().entity, &inside);
    EXPECT_EQ(out.back().entity, w.entities.back().get());
}

TEST(PhysicsQueriesTest, ATraceOfZeroLengthOnlyTestsTheStart)
{
    struct Case
    {
        fpVector2 point;
        bool nearestOnly;
        std::size_t hits;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, false, 1}, {{0.0f, 0.0f}, true, 1}, {{100.0f, 0.0f}, false, 0}, {{100.0f, 0.0f}, true, 0}};
    for (const Case& c : cases) {
        QueryWorld w;
        w.Add({0.0f, 0.0f}, kCentred, 1);
        w.Add({100.0f, 0.0f}, fpRect(-20.0f, -20.0f, 2.0f, 2.0f), 2);
        std::vector<TraceHit> out;
        // Box2D's ray cast asserts on such a segment, so reaching the check is part of the test.
        w.physics.TraceObjects(c.point, c.point, 1, out, c.nearestOnly);
        EXPECT_EQ(out.size(), c.hits) << c.point.x;
    }
}

TEST(PhysicsQueriesTest, SegmentMeetsObjectsAnswersWhetherTheTraceHitsAnything)
{
    struct Case
    {
        const char* name;
        fpVector2 start;
        fpVector2 end;
        std::uint32_t mask;
        bool meets;
    };
    // Boxes 80..120 by 160..240 (category 1, margin 5: the box a start is tested against is
    // 75..125 by 155..245) and 580..620 by -40..40 (category 2); a body without an entity at
    // 300, -100.
    const Case cases[] = {
        {"through the box", {0.0f, 200.0f}, {400.0f, 200.0f}, 1, true},
        {"ends short of the box", {0.0f, 200.0f}, {70.0f, 200.0f}, 1, false},
        {"passes above the box", {0.0f, 100.0f}, {400.0f, 100.0f}, 1, false},
        {"diagonal through the box", {0.0f, 100.0f}, {200.0f, 300.0f}, 1, true},
        {"diagonal past the corner", {0.0f, 100.0f}, {200.0f, 180.0f}, 1, false},
        {"other category", {0.0f, 200.0f}, {400.0f, 200.0f}, 2, false},
        {"both categories", {500.0f, 0.0f}, {700.0f, 0.0f}, 1 | 2, true},
        {"start inside, going away", {100.0f, 200.0f}, {100.0f, -500.0f}, 1, true},
        {"start inside, zero length", {100.0f, 200.0f}, {100.0f, 200.0f}, 1, true},
        {"zero length outside", {0.0f, 200.0f}, {0.0f, 200.0f}, 1, false},
        {"start in the skin, going away", {74.0f, 200.0f}, {-400.0f, 200.0f}, 1, false},
        {"start in the skin, going in", {74.0f, 200.0f}, {400.0f, 200.0f}, 1, true},
        {"through the body without an entity", {300.0f, -300.0f}, {300.0f, 100.0f}, 0xFFFF, false},
        {"backwards through the box", {400.0f, 200.0f}, {0.0f, 200.0f}, 1, true},
    };
    QueryWorld w;
    w.Add({100.0f, 200.0f}, kCentred, 1, {5.0f, 5.0f});
    w.Add({600.0f, 0.0f}, kCentred, 2);
    w.AddBody({300.0f, -100.0f}, fpRect(-20.0f, -40.0f, 40.0f, 80.0f), 0xFFFF);
    // Regions for a box collection riding along: around each box, far from both, over everything.
    const fpRect regions[] = {
        {550.0f, -60.0f, 100.0f, 120.0f},
        {60.0f, 140.0f, 80.0f, 120.0f},
        {3000.0f, 3000.0f, 100.0f, 100.0f},
        {-1000.0f, -1000.0f, 2000.0f, 2000.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.physics.SegmentMeetsObjects(c.start, c.end, c.mask), c.meets) << c.name;
        // The full trace of the same segment agrees.
        std::vector<TraceHit> out;
        w.physics.TraceObjects(c.start, c.end, c.mask, out, false);
        EXPECT_EQ(!out.empty(), c.meets) << c.name;
        // With the collection the answer stays, and when the segment meets nothing the boxes are
        // those of the region's own query: none from the segment's surroundings, none missing.
        for (const fpRect& region : regions) {
            std::vector<fpRect> collected;
            EXPECT_EQ(SegmentMeetsObjectsCollectingBounds(w.physics, c.start, c.end, c.mask, 1 | 2, region, collected),
                      c.meets)
                << c.name;
            if (c.meets)
                continue;
            std::vector<fpRect> alone;
            PhysicsWorld::GetObjectBoundsInRect(1 | 2, w.World(), region, alone);
            EXPECT_EQ(collected, alone) << c.name << " in the region at " << region.x << ", " << region.y;
        }
    }
}

TEST(PhysicsQueriesTest, TheScratchListIsOneListPerWorldHandedOutEmpty)
{
    QueryWorld w;
    QueryWorld other;
    w.Add({0.0f, 0.0f}, kCentred, 1);
    std::vector<Entity*>& first = w.physics.GetScratchList();
    EXPECT_TRUE(first.empty());
    PhysicsWorld::GetObjectsInRect(1, w.World(), fpRect(0.0f, 0.0f, 1.0f, 1.0f), first);
    ASSERT_EQ(first.size(), 1u);
    // A trace uses a list of its own, so the caller's results survive it.
    std::vector<TraceHit> hits;
    w.physics.TraceObjects({0.0f, 0.0f}, {50.0f, 0.0f}, 1, hits, false);
    EXPECT_EQ(first.size(), 1u);
    std::vector<Entity*>& second = w.physics.GetScratchList();
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(second.empty());
    // Another world's list is its own: neither cleared by this one nor the same object.
    std::vector<Entity*>& otherList = other.physics.GetScratchList();
    EXPECT_NE(&otherList, &first);
    otherList.push_back(nullptr);
    w.physics.GetScratchList();
    EXPECT_EQ(otherList.size(), 1u);
}

} // namespace physics_queries_test
} // namespace qrn
