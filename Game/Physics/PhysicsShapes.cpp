/*
 * Turns point lists that may hold duplicate, collinear or non-finite points into Box2D shapes,
 * checking first what Box2D would otherwise assert on. Polygons are welded, wrapped in a convex
 * hull and checked for area; larger convex outlines are cut into several fixtures; chains lose
 * neighbouring duplicates. Bad input shows up as false, a count of 0 or a null pointer, so callers
 * have to look at the result. The shapes are locals, which works because Box2D clones a shape when
 * it creates the fixture.
 */
#include "Game/Physics/PhysicsShapes.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Limit for a cross product of two edges, not for an angle, so very short edges can count as
// collinear even at a clear bend.
constexpr float kCollinearTolerance = 1e-5f;
constexpr float kMinimumPolygonArea = 1e-4f; // square metres
// Must not exceed b2_maxPolygonVertices, or SetGuardedPolygon could refuse full pieces.
constexpr std::size_t kPieceSize = 8;

bool Welded(const b2Vec2& a, const b2Vec2& b)
{
    return b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop;
}

// Gift wrapping, as Box2D does it, over points already welded.
std::vector<b2Vec2> ConvexHull(const std::vector<b2Vec2>& points)
{
    std::vector<b2Vec2> hull;
    if (points.size() < 3)
        return hull;
    // The rightmost point, with the smaller y on a tie, is certain to be a corner of the hull.
    std::size_t first = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].x > points[first].x || (points[i].x == points[first].x && points[i].y < points[first].y))
            first = i;
    }
    std::size_t current = first;
    // The size limit ends the walk if rounding keeps it from returning to the first point.
    while (hull.size() <= points.size()) {
        hull.push_back(points[current]);
        std::size_t next = 0;
        for (std::size_t j = 1; j < points.size(); ++j) {
            if (next == current) {
                next = j;
                continue;
            }
            const b2Vec2 r = points[next] - points[current];
            const b2Vec2 v = points[j] - points[current];
            const float c = b2Cross(r, v);
            // A negative cross product means j lies outside the current edge. On a tie the farther
            // point wins, which leaves out points in the middle of an edge.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        current = next;
        if (current == first)
            break;
    }
    return hull;
}

// The sign depends on the winding, so the absolute value accepts either direction.
float Area(const std::vector<b2Vec2>& ring)
{
    float twice = 0.0f;
    for (std::size_t i = 0; i < ring.size(); ++i)
        twice += b2Cross(ring[i], ring[(i + 1) % ring.size()]);
    return std::fabs(twice) * 0.5f;
}

} // namespace

// Treats the points as a closed ring and tests each with its two predecessors. In (0,0), (1,0),
// (2,0), (2,2) the point (1,0) goes when i is 2, and i drops to 1 to test (2,0) again with its new
// neighbours. At most two points remain of a ring that is all one line.
void RemoveCollinearPoints(std::vector<b2Vec2>& points)
{
    std::size_t i = 0;
    while (points.size() >= 3 && i < points.size()) {
        const std::size_t n = points.size();
        const std::size_t middle = (i + n - 1) % n;
        const b2Vec2& a = points[(i + n - 2) % n];
        const b2Vec2& b = points[middle];
        const b2Vec2& c = points[i];
        if (std::fabs((c.y - b.y) * (b.x - a.x) - (b.y - a.y) * (c.x - b.x)) < kCollinearTolerance) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(middle));
            if (middle < i)
                --i;
        } else {
            ++i;
        }
    }
}

// Returns false, with the shape untouched, for a non-finite point, too few or too many hull
// corners, or too small an area.
bool SetGuardedPolygon(b2PolygonShape& shape, const b2Vec2* points, int count)
{
    std::vector<b2Vec2> welded;
    for (int i = 0; i < count; ++i) {
        const b2Vec2& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        if (std::none_of(welded.begin(), welded.end(), [&p](const b2Vec2& w) { return Welded(w, p); }))
            welded.push_back(p);
    }
    const std::vector<b2Vec2> hull = ConvexHull(welded);
    if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices) ||
        Area(hull) <= kMinimumPolygonArea)
        return false;
    shape.Set(hull.data(), static_cast<int32>(hull.size()));
    return true;
}

// Expects the corners of a convex outline in order. Returns the number of fixtures made, which can
// be 0; a piece that is refused is skipped and the rest still go on.
int AddConvexFixtures(const std::vector<b2Vec2>& points, b2Body& body, const b2FixtureDef& definition)
{
    if (points.size() < 3)
        return 0;
    std::vector<b2Vec2> remaining = points;
    int made = 0;
    while (true) {
        RemoveCollinearPoints(remaining);
        if (remaining.size() < 3)
            break;
        b2PolygonShape shape;
        const std::size_t count = std::min(remaining.size(), kPieceSize);
        if (SetGuardedPolygon(shape, remaining.data(), static_cast<int>(count))) {
            b2FixtureDef piece = definition;
            piece.shape = &shape;
            body.CreateFixture(&piece);
            ++made;
        }
        if (remaining.size() <= kPieceSize)
            break;
        // A fan around the first point: it and the last point of this piece start the next one.
        remaining.erase(remaining.begin() + 1, remaining.begin() + static_cast<std::ptrdiff_t>(kPieceSize - 1));
        if (remaining.size() < 3)
            break;
    }
    return made;
}

b2Fixture* CreateGuardedChain(b2Body& body, std::vector<b2Vec2> vertices, bool closed, const b2FixtureDef& definition)
{
    std::vector<b2Vec2> kept;
    for (const b2Vec2& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return nullptr;
        // Compares with the last point kept, not the last one seen, so a run of tiny steps can't
        // slip through whole.
        if (kept.empty() || !Welded(kept.back(), v))
            kept.push_back(v);
    }
    // CreateLoop joins the last point to the first itself, so a repeated first point at the end
    // would make an edge of almost no length.
    while (closed && kept.size() > 1 && Welded(kept.back(), kept.front()))
        kept.pop_back();
    b2ChainShape chain;
    if (closed) {
        if (kept.size() < 3)
            return nullptr;
        chain.CreateLoop(kept.data(), static_cast<int32>(kept.size()));
    } else {
        if (kept.size() < 2)
            return nullptr;
        // The ghost points continue the end edges in a straight line: a chain from (0,0) to (1,0)
        // gets (-1,0) before it and (2,0) after it.
        const b2Vec2 previous = kept[0] + (kept[0] - kept[1]);
        const std::size_t last = kept.size() - 1;
        const b2Vec2 next = kept[last] + (kept[last] - kept[last - 1]);
        chain.CreateChain(kept.data(), static_cast<int32>(kept.size()), previous, next);
    }
    b2FixtureDef fixture = definition;
    fixture.shape = &chain;
    return body.CreateFixture(&fixture);
}

} // namespace qrn
