/*
 * Owns the Box2D world and answers spatial questions about it in world units, converting to metres
 * on the way in. Rectangle queries let Box2D gather candidate fixtures by bounding box and leave
 * the filtering to a callback object. Traces work in two passes: first the entities whose box
 * already contains the start, then a ray cast for the rest of the segment. The yes-or-no variants
 * do both in one query with the same start test, so a change to that test affects them all. Create
 * has to run before anything that uses the world.
 */
#include "Game/Physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Physics/PhysicsQueryCallbacks.h"
#include "Game/Physics/SegmentBoundsQuery.h"
#include "Game/World/Entity.h"

namespace qrn {

namespace {

// A start this close outside an entity's box still counts as inside.
constexpr float kInsideAllowance = 0.0025f;

// The normal of the box side nearest to a point inside the box.
fpVector2 InsideNormal(const fpVector2& p, const fpRect& box)
{
    // Compares the distances to the four sides. In a box 10 wide and 4 high, the point (1, 2) is 1
    // from the left and 2 from top and bottom, so the normal is (-1, 0). If the nearest horizontal
    // and vertical sides tie, the vertical direction wins; y grows downwards.
    const float dl = std::fabs(p.x - box.x);
    const float dr = std::fabs(p.x - box.Right());
    const float dt = std::fabs(p.y - box.y);
    const float db = std::fabs(p.y - box.Bottom());
    if (std::min(dt, db) > std::min(dl, dr))
        return dl < dr ? fpVector2(-1.0f, 0.0f) : fpVector2(1.0f, 0.0f);
    return dt < db ? fpVector2(0.0f, -1.0f) : fpVector2(0.0f, 1.0f);
}

bool InsideWithAllowance(float v, float low, float size)
{
    // The accepted range runs from low - 0.0025 inclusive to low + size + 0.0025 exclusive; the
    // doubled allowance makes up for the one already taken off the left. A box of zero size can
    // therefore still contain a start.
    const float left = low - kInsideAllowance;
    return left <= v && v < left + size + 2.0f * kInsideAllowance;
}

// The entity's box as the trace tests a start against it.
fpRect TraceBox(const Entity& entity)
{
    // The margin widens the box on both sides: it is subtracted once from the corner and added
    // twice to the size.
    const fpVector2 position = entity.GetPosition();
    return {position.x + entity.boundsOffset.x - entity.boundsMargin.x,
            position.y + entity.boundsOffset.y - entity.boundsMargin.y,
            entity.boundsSize.x + 2.0f * entity.boundsMargin.x, entity.boundsSize.y + 2.0f * entity.boundsMargin.y};
}

bool StartInsideBox(const fpVector2& start, const fpRect& box)
{
    return InsideWithAllowance(start.x, box.x, box.width) && InsideWithAllowance(start.y, box.y, box.height);
}

// The form handed to SegmentMeetsCallback as a function pointer, so that its start test is the one
// TraceObjects uses.
bool StartInsideEntity(const Entity& entity, const fpVector2& start)
{
    return StartInsideBox(start, TraceBox(entity));
}

} // namespace

void SetBodyEntity(b2Body& body, Entity* entity)
{
    // Box2D stores a bare integer and owns nothing, so the entity has to live as long as the body
    // carries it.
    body.GetUserData().pointer = reinterpret_cast<std::uintptr_t>(entity);
}

Entity* GetBodyEntity(const b2Body& body)
{
    // The const is cast away only to reach the accessor; nothing is written. A stored zero comes
    // back as null.
    return reinterpret_cast<Entity*>(const_cast<b2Body&>(body).GetUserData().pointer);
}

void PhysicsWorld::Create()
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    // Without settings (tools, tests) nothing pulls.
    const float gravity = settings != nullptr ? settings->GetFloat("Game.Gravity") : 0.0f;
    // Replaces the world held so far. Body pointers into the old one, the ground included, end
    // with its last owner.
    world = std::make_shared<b2World>(b2Vec2(0.0f, static_cast<float>(UnitsToMetres(gravity))));
    const b2BodyDef groundDefinition;
    ground = world->CreateBody(&groundDefinition);
}

bool PhysicsWorld::GetObjectsInRect(std::uint32_t mask, const b2World& world, const fpRect& rect,
                                    std::vector<Entity*>& out)
{
    // The callback turns the rectangle into the query box and also appends to the list. The return
    // value is true even if nothing was found, so callers have to look at the list.
    GetObjectsCallback callback(rect, mask, out);
    world.QueryAABB(&callback, callback.box.bounds);
    return true;
}

void PhysicsWorld::GetObjectBoundsInRect(std::uint32_t mask, const b2World& world, const fpRect& region,
                                         std::vector<fpRect>& out)
{
    ObjectBoundsCallback callback(mask, out);
    world.QueryAABB(&callback, QueryBox(region).bounds);
}

bool PhysicsWorld::MeetsAnyBounds(const std::vector<fpRect>& bounds, const fpRect& rect)
{
    return std::any_of(bounds.begin(), bounds.end(), [&](const fpRect& box) {
        // Edges that merely touch count as meeting: 0 to 10 meets 10 to 20. An empty list gives
        // false.
        return box.x <= rect.Right() && rect.x <= box.Right() && box.y <= rect.Bottom() && rect.y <= box.Bottom();
    });
}

bool PhysicsWorld::OverlapsObjects(const b2World& world, const fpRect& rect)
{
    OverlapsObjectsCallback callback(rect);
    world.QueryAABB(&callback, callback.box.bounds);
    return callback.found;
}

void PhysicsWorld::TraceObjects(const fpVector2& start, const fpVector2& end, std::uint32_t mask,
                                std::vector<TraceHit>& out, bool nearestOnly)
{
    // A private list, because GetScratchList would empty the one a caller may be reading.
    std::vector<Entity*>& inside = traceScratch_;
    inside.clear();
    GetObjectsInRect(mask, *world, fpRect(start.x, start.y, 0.0f, 0.0f), inside);
    for (Entity* entity : inside) {
        const fpRect box = TraceBox(*entity);
        // The query reports fixtures that touch the point, while a start hit is decided by the
        // entity's box, so the two can disagree.
        if (!StartInsideBox(start, box))
            continue;
        TraceHit hit;
        hit.entity = entity;
        hit.point = start;
        hit.normal = InsideNormal(start, box);
        hit.fraction = 0.0f;
        hit.remainder = 1.0f;
        out.push_back(hit);
        // Nothing can be nearer than fraction 0, so the ray cast is not needed.
        if (nearestOnly)
            return;
    }
    // Box2D's tree ray cast asserts on a segment of zero length: such a trace has only the pass above.
    const b2Vec2 from(static_cast<float>(UnitsToMetres(start.x)), static_cast<float>(UnitsToMetres(start.y)));
    const b2Vec2 to(static_cast<float>(UnitsToMetres(end.x)), static_cast<float>(UnitsToMetres(end.y)));
    // Compared after conversion, on the very floats Box2D receives, so a tiny segment that
    // collapses to one point is caught too.
    if (from != to) {
        TraceObjectsCallback callback(out, mask, nearestOnly);
        RayCastFiltered(*world, callback, from, to);
    }
    // Stability keeps hits of equal fraction in the order they were added, so start hits stay
    // ahead of ray hits at 0.
    std::stable_sort(out.begin(), out.end(),
                     [](const TraceHit& a, const TraceHit& b) { return a.fraction < b.fraction; });
}

// Touches neither scratch list, so it can be called while a query result is still being read.
bool PhysicsWorld::SegmentMeetsObjects(const fpVector2& start, const fpVector2& end, std::uint32_t mask) const
{
    const b2Vec2 from(static_cast<float>(UnitsToMetres(start.x)), static_cast<float>(UnitsToMetres(start.y)));
    const b2Vec2 to(static_cast<float>(UnitsToMetres(end.x)), static_cast<float>(UnitsToMetres(end.y)));
    // The segment's bounds hold every fixture the tree's ray cast or the start's own query meets.
    SegmentMeetsCallback callback(start, from, to, mask, &StartInsideEntity);
    world->QueryAABB(&callback, callback.bounds);
    return callback.found;
}

bool SegmentMeetsObjectsCollectingBounds(const PhysicsWorld& physics, const fpVector2& start, const fpVector2& end,
                                         std::uint32_t mask, std::uint32_t boundsMask, const fpRect& region,
                                         std::vector<fpRect>& bounds)
{
    const b2Vec2 from(static_cast<float>(UnitsToMetres(start.x)), static_cast<float>(UnitsToMetres(start.y)));
    const b2Vec2 to(static_cast<float>(UnitsToMetres(end.x)), static_cast<float>(UnitsToMetres(end.y)));
    SegmentMeetsCallback callback(start, from, to, mask, &StartInsideEntity);
    // Has to precede the query, which answers the segment question and gathers the boxes in a
    // single walk.
    callback.CollectBounds(boundsMask, region, bounds);
    physics.world->QueryAABB(&callback, callback.bounds);
    return callback.found;
}

std::vector<Entity*>& PhysicsWorld::GetScratchList()
{
    // The same list is returned each time, so a second call empties what the first caller holds.
    // Clearing keeps the capacity and spares allocations.
    scratch_.clear();
    return scratch_;
}

} // namespace qrn
