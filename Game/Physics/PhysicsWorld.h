#pragma once
// The battle's single Box2D world and its ground body. The World owns one and creates it when the
// battle starts; every body, map outline and joint of the battle lives in it. The queries answer
// which entities touch a rectangle, whether a unit overlaps one and what a segment hits.
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

class b2World;
class b2Body;

namespace qrn {

class Entity;

// One hit of a segment trace, in world units.
struct TraceHit
{
    Entity* entity = nullptr;
    fpVector2 point;
    // Unit length from Box2D, or an axis vector for a start that lies inside the entity's box.
    fpVector2 normal;
    // 0 at the start of the segment, 1 at its end.
    float fraction = 0.0f;
    float remainder = 1.0f;
};

// Bodies of entities carry the entity as their user data; a body without it is never reported.
void SetBodyEntity(b2Body& body, Entity* entity);
Entity* GetBodyEntity(const b2Body& body);

struct PhysicsWorld
{
    // Shared: the World and the battle members hold the same world.
    std::shared_ptr<b2World> world;
    // Static, at the origin; hanging objects are jointed to it.
    b2Body* ground = nullptr;

    // Makes the world with gravity (0, "Game.Gravity" in metres), read from the settings now, and
    // the ground body. Positive gravity pulls towards increasing y.
    void Create();

    // Appends (without clearing) the entity of every fixture whose category meets the mask and
    // that overlaps the rectangle, once per fixture. Box2D's polygon skin counts as overlap.
    static bool GetObjectsInRect(std::uint32_t mask, const b2World& world, const fpRect& rect,
                                 std::vector<Entity*>& out);
    // Appends the box (world units) of every fixture with an entity whose category meets the mask
    // and that a GetObjectsInRect of a rectangle inside `region` could report, grown by the query's
    // skin: such a query of a rectangle that meets none of the boxes finds nothing.
    static void GetObjectBoundsInRect(std::uint32_t mask, const b2World& world, const fpRect& region,
                                      std::vector<fpRect>& out);
    // Whether the rectangle meets one of the boxes.
    static bool MeetsAnyBounds(const std::vector<fpRect>& bounds, const fpRect& rect);
    // True when some fixture of category "actor" overlaps the rectangle.
    static bool OverlapsObjects(const b2World& world, const fpRect& rect);
    // Appends hits in this world (without clearing) and leaves the whole list stably sorted by
    // fraction. A start inside an entity's box is a hit at fraction 0; with nearestOnly the first
    // such hit ends the trace.
    void TraceObjects(const fpVector2& start, const fpVector2& end, std::uint32_t mask, std::vector<TraceHit>& out,
                      bool nearestOnly);
    // Whether TraceObjects of the segment would report a hit: one query over the segment's
    // bounds, no list and no sort, for callers that only ask whether the way is clear.
    bool SegmentMeetsObjects(const fpVector2& start, const fpVector2& end, std::uint32_t mask) const;
    // This world's list, cleared, for the output of GetObjectsInRect. Main thread only; read it
    // before the next query.
    std::vector<Entity*>& GetScratchList();

private:
    std::vector<Entity*> scratch_;
    // The trace's own list, so that a caller still reading the public one may trace.
    std::vector<Entity*> traceScratch_;
};

} // namespace qrn
