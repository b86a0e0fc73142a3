/*
 * Checks the helpers that turn point lists into Box2D fixtures: convex outlines cut into polygon
 * pieces, collinear points removed, and vertices joined into chains. The fixture tests build a
 * fresh b2World with one dynamic body, pass that body to the helper and read the result back from
 * the body's fixture list. Tables of named cases hold the expected sizes, empty or zero where the
 * input is too degenerate to make a fixture. The fixture helpers get metres, so small distances
 * given in world units are scaled by kUnit first.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Physics/PhysicsShapes.h"

namespace qrn {
namespace physics_shapes_test {

constexpr float kUnit = 1.0f / 120.0f; // one world unit in metres

// Steps the angle evenly from (radius, 0) and stops one step short of the full turn, so the first
// point is not repeated: with count 8 the angles run from 0 to 315 degrees.
std::vector<b2Vec2> Circle(int count, float radius)
{
    std::vector<b2Vec2> points;
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(count);
        points.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

// The world owns the body, so the pointer is valid as long as this object lives. Gravity points
// along positive y, which makes a falling body's y grow.
struct BodyWorld
{
    b2World world{b2Vec2(0.0f, 10.0f)};
    b2Body* body = nullptr;

    BodyWorld()
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        body = world.CreateBody(&definition);
    }

    std::vector<int> PieceSizes() const
    {
        std::vector<int> sizes;
        // Box2D puts a new fixture at the head of the list, so inserting at the front restores the
        // order of creation. The cast holds for polygon fixtures only.
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            sizes.insert(sizes.begin(), static_cast<const b2PolygonShape*>(f->GetShape())->m_count);
        return sizes;
    }
};

TEST(PhysicsShapesTest, PolygonsSplitIntoFansOfAtMostEightPoints)
{
    struct Case
    {
        std::string name;
        std::vector<b2Vec2> points;
        std::vector<int> pieces; // point counts of the fixtures made
    };
    const std::vector<b2Vec2> square = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    std::vector<b2Vec2> doubled;
    for (const b2Vec2& p : square) {
        doubled.push_back(p);
        doubled.push_back(p);
    }
    // Of twelve points the first piece takes 8 and the second takes point 1 plus points 8 to 12,
    // which is 6. The point on the square's side adds no corner, so 4 of 5 remain. The three close
    // points lie within about 0.0012 m of each other and the sliver covers 0.00005 square metres;
    // neither makes a fixture.
    const Case cases[] = {
        {"square", square, {4}},
        {"eight points", Circle(8, 1.0f), {8}},
        {"twelve points: 1-8 and 1, 8-12", Circle(12, 1.0f), {8, 6}},
        {"duplicate points", doubled, {4}},
        {"a square with a point on a side",
         {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
         {4}},
        {"four collinear points", {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}}, {}},
        {"two points", {{0.0f, 0.0f}, {1.0f, 1.0f}}, {}},
        {"three points 0.1 units apart", {{0.0f, 0.0f}, {0.1f * kUnit, 0.0f}, {0.0f, 0.1f * kUnit}}, {}},
        {"a sliver under the area floor", {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1e-4f}}, {}},
    };
    for (const Case& c : cases) {
        // Each case needs its own body, as fixtures left from an earlier case would show up in
        // PieceSizes.
        BodyWorld w;
        b2FixtureDef definition;
        definition.density = 2.0f;
        EXPECT_EQ(AddConvexFixtures(c.points, *w.body, definition), static_cast<int>(c.pieces.size())) << c.name;
        EXPECT_EQ(w.PieceSizes(), c.pieces) << c.name;
    }
}

TEST(PhysicsShapesTest, TheFirstPieceKeepsTheFirstEightPointsAndTheNextFansFromTheFirst)
{
    BodyWorld w;
    const std::vector<b2Vec2> points = Circle(12, 1.0f);
    b2FixtureDef definition;
    definition.friction = 0.7f;
    definition.filter.categoryBits = 512;
    // Stops the test on a wrong count, because the code below dereferences two fixtures.
    ASSERT_EQ(AddConvexFixtures(points, *w.body, definition), 2);
    // Box2D prepends fixtures: the last one made comes first.
    const b2Fixture* second = w.body->GetFixtureList();
    const b2Fixture* first = second->GetNext();
    const auto contains = [](const b2Fixture* f, const b2Vec2& p) {
        const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int i = 0; i < shape->m_count; ++i) {
            // Searches by distance, within 0.00001 m, because b2PolygonShape builds its own hull
            // and may start it at another vertex than the input did.
            if (b2DistanceSquared(shape->m_vertices[i], p) < 1e-10f)
                return true;
        }
        return false;
    };
    // Points 0 and 7 are expected in both pieces: they form the shared edge, so the split leaves
    // no gap.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(contains(first, points[i])) << i;
    EXPECT_TRUE(contains(second, points[0]));
    for (int i = 7; i < 12; ++i)
        EXPECT_TRUE(contains(second, points[i])) << i;
    // One property is read from each piece, which shows that the definition reaches the first
    // fixture as well as the later one.
    EXPECT_FLOAT_EQ(first->GetFriction(), 0.7f);
    EXPECT_EQ(second->GetFilterData().categoryBits, 512);
}

TEST(PhysicsShapesTest, ManyPointsMakeValidPiecesThatFall)
{
    BodyWorld w;
    b2FixtureDef definition;
    definition.density = 1.0f;
    const int made = AddConvexFixtures(Circle(200, 0.5f), *w.body, definition);
    EXPECT_GT(made, 1);
    for (const b2Fixture* f = w.body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(f->GetShape());
        EXPECT_GE(shape->m_count, 3);
        EXPECT_LE(shape->m_count, 8);
    }
    // Half a second at 10 m/s² moves the body about 1.3 m towards positive y.
    for (int i = 0; i < 30; ++i)
        w.world.Step(1.0f / 60.0f, 6, 2);
    EXPECT_GT(w.body->GetPosition().y, 0.0f);
}

TEST(PhysicsShapesTest, RemovesCollinearPointsCyclically)
{
    struct Case
    {
        std::string name;
        std::vector<b2Vec2> points;
        std::vector<b2Vec2> kept;
    };
    // The list is treated as a ring, so the first and last points can go too. Points all on one
    // line shrink to two, which is no polygon any more.
    const Case cases[] = {
        {"a triangle stays", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}},
        {"a point on a side", {{0, 0}, {1, 0}, {2, 0}, {2, 2}}, {{0, 0}, {2, 0}, {2, 2}}},
        // The first point lies between the last and the second.
        {"across the wrap", {{1, 0}, {2, 0}, {2, 2}, {0, 0}}, {{2, 0}, {2, 2}, {0, 0}}},
        {"all on a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        // The function edits its argument in place, so it works on a copy of the case.
        std::vector<b2Vec2> points = c.points;
        RemoveCollinearPoints(points);
        ASSERT_EQ(points.size(), c.kept.size()) << c.name;
        // Exact comparison is right here: the points that stay keep their values and their order.
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(points[i] == c.kept[i]) << c.name << " " << i;
    }
}

TEST(PhysicsShapesTest, ChainsWeldCloseVerticesAndDropWhatIsTooShort)
{
    struct Case
    {
        std::string name;
        std::vector<b2Vec2> vertices; // world units
        bool closed;
        int count; // vertices of the chain made; 0: none
    };
    // Box2D requires chain vertices to be more than b2_linearSlop apart, by default 0.005 m or 0.6
    // units here. The five points of the third case weld into three. The fourth loop loses its
    // last point, about 0.22 units from the first. The loop of two has too few vertices left for a
    // loop, which needs three.
    const Case cases[] = {
        {"a loop", {{0, 0}, {120, 0}, {120, 60}, {0, 60}}, true, 4},
        {"a chain", {{0, 0}, {120, 0}, {240, 0}}, false, 3},
        {"points 0.3 apart weld", {{0, 0}, {0.3f, 0}, {120, 0}, {120.3f, 0}, {240, 0}}, false, 3},
        {"a loop closing on its start", {{0, 0}, {120, 0}, {120, 60}, {0.2f, 0.1f}}, true, 3},
        {"a loop of two", {{0, 0}, {120, 0}, {120.4f, 0}}, true, 0},
        {"a chain of one", {{0, 0}, {0.5f, 0}}, false, 0},
        {"nothing", {}, false, 0},
    };
    for (const Case& c : cases) {
        BodyWorld w;
        std::vector<b2Vec2> metres;
        for (const b2Vec2& v : c.vertices)
            metres.emplace_back(v.x * kUnit, v.y * kUnit);
        b2FixtureDef definition;
        definition.filter.categoryBits = 1024;
        const b2Fixture* fixture = CreateGuardedChain(*w.body, metres, c.closed, definition);
        if (c.count == 0) {
            EXPECT_EQ(fixture, nullptr) << c.name;
            EXPECT_EQ(w.body->GetFixtureList(), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(fixture, nullptr) << c.name;
        const b2ChainShape* chain = static_cast<const b2ChainShape*>(fixture->GetShape());
        // A loop stores its first vertex again at the end.
        EXPECT_EQ(chain->m_count, c.count + (c.closed ? 1 : 0)) << c.name;
        EXPECT_EQ(fixture->GetFilterData().categoryBits, 1024) << c.name;
    }
}

TEST(PhysicsShapesTest, AnOpenChainsGhostsExtendItsEndEdges)
{
    BodyWorld w;
    const std::vector<b2Vec2> vertices = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 2.0f}};
    const b2Fixture* fixture = CreateGuardedChain(*w.body, vertices, false, b2FixtureDef());
    ASSERT_NE(fixture, nullptr);
    // Each ghost mirrors the neighbour across the end vertex: 2 * (0, 0) - (1, 0) gives (-1, 0),
    // and 2 * (1, 2) - (1, 0) gives (1, 4).
    const b2ChainShape* chain = static_cast<const b2ChainShape*>(fixture->GetShape());
    EXPECT_TRUE(chain->m_prevVertex == b2Vec2(-1.0f, 0.0f));
    EXPECT_TRUE(chain->m_nextVertex == b2Vec2(1.0f, 4.0f));
}

} // namespace physics_shapes_test
} // namespace qrn
