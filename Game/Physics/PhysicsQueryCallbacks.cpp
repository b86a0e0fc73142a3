/*
 * Decides which of the fixtures found by Box2D's broad phase count as results. The query callbacks
 * test the category mask before any exact shape test, because the broad phase reports by loose
 * boxes and the shape test costs more. They return true to go on and false to stop at the first
 * match. The ray callback instead returns a fraction that sets how far the ray still reaches.
 * Results are appended to lists owned by the caller, which are not cleared here and must outlive
 * the callback.
 */
#include "Game/Physics/PhysicsQueryCallbacks.h"

#include "Game/Physics/PhysicsUnits.h"
#include "Game/World/Entity.h"

namespace qrn {

namespace {

// One shared bit is enough, and a mask of 0 matches nothing. Box2D's category has 16 bits, so
// higher mask bits have no effect.
bool MeetsMask(const b2Fixture& fixture, std::uint32_t mask)
{
    return (static_cast<std::uint32_t>(fixture.GetFilterData().categoryBits) & mask) != 0;
}

// Whether the broad phase's box of one of the fixture's children meets the box: the fixtures a
// query over that box alone reports.
bool ProxyMeets(b2Fixture& fixture, const b2AABB& box)
{
    const int32 children = fixture.GetShape()->GetChildCount();
    for (int32 child = 0; child < children; ++child) {
        if (b2TestOverlap(fixture.GetAABB(child), box))
            return true;
    }
    return false;
}

// The fixture's box in world units, grown past what the overlap test counts as touching.
void AppendFixtureBounds(b2Fixture& fixture, std::vector<fpRect>& out)
{
    // The overlap test counts both skins and a little more; twice that is ample.
    constexpr float kSkin = 4.0f * b2_polygonRadius;
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, fixture.GetBody()->GetTransform(), 0);
    const float left = MetresToUnits(box.lowerBound.x - kSkin);
    const float top = MetresToUnits(box.lowerBound.y - kSkin);
    out.emplace_back(left, top, MetresToUnits(box.upperBound.x + kSkin) - left,
                     MetresToUnits(box.upperBound.y + kSkin) - top);
}

} // namespace

QueryBox::QueryBox(const fpRect& rect) : bounds(BoundsOf(rect)), rect_(rect) {}

// The corners are not sorted, so width and height must not be negative, or the lower bound would
// end up above the upper one.
b2AABB QueryBox::BoundsOf(const fpRect& rect)
{
    b2AABB box;
    box.lowerBound = b2Vec2(ToMetres(rect.x), ToMetres(rect.y));
    box.upperBound = b2Vec2(ToMetres(rect.x + rect.width), ToMetres(rect.y + rect.height));
    return box;
}

// The shape is built around its own origin and moved into place by the transform. Both can be kept
// for later calls because rect_ doesn't change after construction.
bool QueryBox::Overlaps(b2Fixture& fixture) const
{
    if (!built_) {
        // Keeps Box2D's polygon skin, so fixtures a hair outside the rectangle count too.
        shape_.SetAsBox(ToMetres(rect_.width / 2.0f), ToMetres(rect_.height / 2.0f));
        transform_.Set(b2Vec2(ToMetres(rect_.x + rect_.width / 2.0f), ToMetres(rect_.y + rect_.height / 2.0f)), 0.0f);
        built_ = true;
    }
    return b2TestOverlap(fixture.GetShape(), 0, &shape_, 0, fixture.GetBody()->GetTransform(), transform_);
}

GetObjectsCallback::GetObjectsCallback(const fpRect& rect, std::uint32_t mask_, std::vector<Entity*>& out_)
    : box(rect), mask(mask_), out(out_)
{}

// Adds one entry per matching fixture, so an entity with three matching fixtures is added three
// times.
bool GetObjectsCallback::ReportFixture(b2Fixture* fixture)
{
    Entity* entity = GetBodyEntity(*fixture->GetBody());
    if (entity != nullptr && MeetsMask(*fixture, mask) && box.Overlaps(*fixture))
        out.push_back(entity);
    return true;
}

ObjectBoundsCallback::ObjectBoundsCallback(std::uint32_t mask_, std::vector<fpRect>& out_) : mask(mask_), out(out_) {}

// There is no exact overlap test here, so the boxes can include fixtures that GetObjectsCallback
// would turn down.
bool ObjectBoundsCallback::ReportFixture(b2Fixture* fixture)
{
    if (GetBodyEntity(*fixture->GetBody()) == nullptr || !MeetsMask(*fixture, mask))
        return true;
    AppendFixtureBounds(*fixture, out);
    return true;
}

OverlapsObjectsCallback::OverlapsObjectsCallback(const fpRect& rect) : box(rect) {}

// Unlike the other callbacks this one doesn't ask for an entity: the category and the overlap are
// enough.
bool OverlapsObjectsCallback::ReportFixture(b2Fixture* fixture)
{
    if (MeetsMask(*fixture, kMask) && box.Overlaps(*fixture)) {
        found = true;
        return false;
    }
    return true;
}

SegmentMeetsCallback::SegmentMeetsCallback(const fpVector2& start_, const b2Vec2& from, const b2Vec2& to,
                                           std::uint32_t mask_, StartInside startInside_)
    : start(start_), hasRay(from != to), mask(mask_), startInside(startInside_)
{
    // The ends may come in any order, while a Box2D box needs its lower corner first. The ray
    // below keeps the original direction.
    bounds.lowerBound = b2Min(from, to);
    bounds.upperBound = b2Max(from, to);
    segmentBounds = bounds;
    ray.p1 = from;
    ray.p2 = to;
    ray.maxFraction = 1.0f;
}

// Call this before the query that uses `bounds`, as it widens that box. It starts from
// segmentBounds, so a second call replaces the earlier region instead of adding to it.
void SegmentMeetsCallback::CollectBounds(std::uint32_t boundsMask, const fpRect& region, std::vector<fpRect>& out)
{
    regionBounds = QueryBox::BoundsOf(region);
    bounds.Combine(segmentBounds, regionBounds);
    collectMask = boundsMask;
    collected = &out;
}

bool SegmentMeetsCallback::ReportFixture(b2Fixture* fixture)
{
    const Entity* entity = GetBodyEntity(*fixture->GetBody());
    if (entity == nullptr)
        return true;
    // Collecting comes before the segment's mask test, since a fixture may match only collectMask.
    // The widened query also reports fixtures near just one of the two boxes, hence a box test for
    // each purpose.
    if (collected != nullptr) {
        if (MeetsMask(*fixture, collectMask) && ProxyMeets(*fixture, regionBounds))
            AppendFixtureBounds(*fixture, *collected);
        if (!MeetsMask(*fixture, mask) || !ProxyMeets(*fixture, segmentBounds))
            return true;
    } else if (!MeetsMask(*fixture, mask)) {
        return true;
    }
    if (hasRay) {
        // The query reports a fixture once, not once per child as the tree's ray cast does.
        const int32 children = fixture->GetShape()->GetChildCount();
        for (int32 child = 0; child < children; ++child) {
            b2RayCastOutput output;
            if (fixture->RayCast(&output, ray, child)) {
                // Stopping here ends the collecting as well, so the collected boxes are only
                // complete when `found` stays false.
                found = true;
                return false;
            }
        }
    }
    // Box2D's ray test gives no hit on a polygon or circle that already contains the start, so the
    // start is tested separately, as a box of zero size. It is kept for the fixtures that follow.
    if (!startBox)
        startBox.emplace(fpRect(start.x, start.y, 0.0f, 0.0f));
    if (startBox->Overlaps(*fixture) && startInside(*entity, start)) {
        found = true;
        return false;
    }
    return true;
}

TraceObjectsCallback::TraceObjectsCallback(std::vector<TraceHit>& out_, std::uint32_t mask_, bool nearestOnly_)
    : out(out_), mask(mask_), nearestOnly(nearestOnly_)
{}

bool TraceObjectsCallback::Accepts(const b2Fixture& fixture) const
{
    return GetBodyEntity(*fixture.GetBody()) != nullptr && MeetsMask(fixture, mask);
}

// Box2D reads -1 as "ignore this fixture", a fraction as "shorten the ray to here" and 1 as "go on
// at full length". Hits arrive in tree order, not by distance; with nearestOnly the last one added
// is the nearest.
float TraceObjectsCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
{
    if (!Accepts(*fixture))
        return -1.0f;
    TraceHit hit;
    hit.entity = GetBodyEntity(*fixture->GetBody());
    hit.point = {MetresToUnits(point.x), MetresToUnits(point.y)};
    hit.normal = {normal.x, normal.y};
    hit.fraction = fraction;
    hit.remainder = 1.0f - fraction;
    out.push_back(hit);
    // Clipping to this fraction leaves only nearer hits to come.
    return nearestOnly ? fraction : 1.0f;
}

namespace {

// What b2World::RayCast does, with the filter ahead of the shape's own ray test.
struct FilteredRayCast
{
    // Returning input.maxFraction leaves the ray as it is, including any shortening by an earlier
    // hit.
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) const
    {
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        // Passed over: the ray keeps its length.
        if (!callback->Accepts(*fixture))
            return input.maxFraction;
        b2RayCastOutput output;
        if (!fixture->RayCast(&output, input, proxy->childIndex))
            return input.maxFraction;
        const float fraction = output.fraction;
        // Fractions refer to the whole segment, even after shortening: 0.25 between (0, 0) and (8,
        // 0) is (2, 0).
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        return callback->ReportFixture(fixture, point, output.normal, fraction);
    }

    const b2BroadPhase* broadPhase;
    TraceObjectsCallback* callback;
};

} // namespace

// The two ends must differ, because Box2D's tree asserts that a ray has some length.
void RayCastFiltered(const b2World& world, TraceObjectsCallback& callback, const b2Vec2& from, const b2Vec2& to)
{
    FilteredRayCast wrapper{&world.GetContactManager().m_broadPhase, &callback};
    b2RayCastInput input;
    input.maxFraction = 1.0f;
    input.p1 = from;
    input.p2 = to;
    wrapper.broadPhase->RayCast(&wrapper, input);
}

} // namespace qrn
