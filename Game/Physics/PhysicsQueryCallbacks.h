#pragma once
// Box2D callbacks behind the PhysicsWorld queries.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Physics/PhysicsWorld.h"

namespace qrn {

// A box shape for a rectangle in world units, and its transform at the rectangle's centre.
struct QueryBox
{
    b2PolygonShape shape;
    b2Transform transform;
    b2AABB bounds;

    explicit QueryBox(const fpRect& rect);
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

class TraceObjectsCallback : public b2RayCastCallback
{
public:
    TraceObjectsCallback(std::vector<TraceHit>& out, std::uint32_t mask, bool nearestOnly);
    ~TraceObjectsCallback() override = default;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

private:
    std::vector<TraceHit>& out;
    std::uint32_t mask;
    bool nearestOnly;
};

} // namespace qrn
