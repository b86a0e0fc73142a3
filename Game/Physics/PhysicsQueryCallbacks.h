#pragma once
// Box2D callbacks behind the PhysicsWorld queries.
#include <box2d/box2d.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Physics/PhysicsWorld.h"

namespace qrn {

// A box shape for a rectangle in world units, and its transform at the rectangle's centre. The
// shape is built on the first overlap test: most queries meet no fixture that passes their mask.
class QueryBox
{
public:
    explicit QueryBox(const fpRect& rect);
    // The broad-phase box of the rectangle, without the shape.
    static b2AABB BoundsOf(const fpRect& rect);

    bool Overlaps(b2Fixture& fixture) const;

    b2AABB bounds;

private:
    fpRect rect_;
    mutable bool built_ = false;
    mutable b2PolygonShape shape_;
    mutable b2Transform transform_;
};

class GetObjectsCallback : public b2QueryCallback
{
public:
    GetObjectsCallback(const fpRect& rect, std::uint32_t mask, std::vector<Entity*>& out);
    ~GetObjectsCallback() override = default;
    bool ReportFixture(b2Fixture* fixture) override;

    QueryBox box;

private:
    std::uint32_t mask;
    std::vector<Entity*>& out;
};

// The boxes of the fixtures that GetObjectsCallback could report, in world units, grown by the skin.
class ObjectBoundsCallback : public b2QueryCallback
{
public:
    ObjectBoundsCallback(std::uint32_t mask, std::vector<fpRect>& out);
    ~ObjectBoundsCallback() override = default;
    bool ReportFixture(b2Fixture* fixture) override;

private:
    std::uint32_t mask;
    std::vector<fpRect>& out;
};

class OverlapsObjectsCallback : public b2QueryCallback
{
public:
    explicit OverlapsObjectsCallback(const fpRect& rect);
    ~OverlapsObjectsCallback() override = default;
    bool ReportFixture(b2Fixture* fixture) override;

    QueryBox box;
    bool found = false;

private:
    // Only units.
    static constexpr std::uint32_t kMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Actor));
};

// Stops at the first fixture with an entity, of a category in the mask, that the segment crosses
// or that holds the start (the start also inside the entity's box, as `startInside` tells).
// With CollectBounds it also does the work of an ObjectBoundsCallback over a region in the same
// pass: `bounds` then covers both, and each test looks only at the fixtures its own box reaches.
class SegmentMeetsCallback : public b2QueryCallback
{
public:
    using StartInside = bool (*)(const Entity& entity, const fpVector2& start);
    SegmentMeetsCallback(const fpVector2& start, const b2Vec2& from, const b2Vec2& to, std::uint32_t mask,
                         StartInside startInside);
    ~SegmentMeetsCallback() override = default;
    void CollectBounds(std::uint32_t boundsMask, const fpRect& region, std::vector<fpRect>& out);
    bool ReportFixture(b2Fixture* fixture) override;

    b2AABB bounds;
    bool found = false;

private:
    // The segment's own box, while `bounds` also holds the region.
    b2AABB segmentBounds;
    b2AABB regionBounds;
    std::uint32_t collectMask = 0;
    std::vector<fpRect>* collected = nullptr;
    fpVector2 start;
    // Made for the first fixture that passes the mask: most segments meet none.
    std::optional<QueryBox> startBox;
    b2RayCastInput ray;
    // Box2D's ray test wants a segment of some length.
    bool hasRay;
    std::uint32_t mask;
    StartInside startInside;
};

class TraceObjectsCallback;

// Casts a ray through the world's broad phase, testing a fixture's shape only when its body's
// entity and category pass the callback's filter (b2World::RayCast tests every shape first).
void RayCastFiltered(const b2World& world, TraceObjectsCallback& callback, const b2Vec2& from, const b2Vec2& to);

class TraceObjectsCallback : public b2RayCastCallback
{
public:
    TraceObjectsCallback(std::vector<TraceHit>& out, std::uint32_t mask, bool nearestOnly);
    ~TraceObjectsCallback() override = default;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    // Whether a hit on the fixture would be reported.
    bool Accepts(const b2Fixture& fixture) const;

private:
    std::vector<TraceHit>& out;
    std::uint32_t mask;
    bool nearestOnly;
};

} // namespace qrn
