#include "Game/Physics/PhysicsQueryCallbacks.h"

#include "Game/Physics/PhysicsUnits.h"
#include "Game/World/Entity.h"

namespace qrn {

namespace {

bool MeetsMask(const b2Fixture& fixture, std::uint32_t mask)
{
    return (static_cast<std::uint32_t>(fixture.GetFilterData().categoryBits) & mask) != 0;
}

bool OverlapsBox(b2Fixture& fixture, const QueryBox& box)
{
    return b2TestOverlap(fixture.GetShape(), 0, &box.shape, 0, fixture.GetBody()->GetTransform(), box.transform);
}

} // namespace

QueryBox::QueryBox(const fpRect& rect)
{
    // Keeps Box2D's polygon skin, so fixtures a hair outside the rectangle count too.
    shape.SetAsBox(ToMetres(rect.width / 2.0f), ToMetres(rect.height / 2.0f));
    transform.Set(b2Vec2(ToMetres(rect.x + rect.width / 2.0f), ToMetres(rect.y + rect.height / 2.0f)), 0.0f);
    bounds.lowerBound = b2Vec2(ToMetres(rect.x), ToMetres(rect.y));
    bounds.upperBound = b2Vec2(ToMetres(rect.x + rect.width), ToMetres(rect.y + rect.height));
}

GetObjectsCallback::GetObjectsCallback(const fpRect& rect, std::uint32_t mask_, std::vector<Entity*>& out_)
    : box(rect), mask(mask_), out(out_)
{}

bool GetObjectsCallback::ReportFixture(b2Fixture* fixture)
{
    Entity* entity = GetBodyEntity(*fixture->GetBody());
    if (entity != nullptr && MeetsMask(*fixture, mask) && OverlapsBox(*fixture, box))
        out.push_back(entity);
    return true;
}

ObjectBoundsCallback::ObjectBoundsCallback(std::uint32_t mask_, std::vector<fpRect>& out_) : mask(mask_), out(out_) {}

bool ObjectBoundsCallback::ReportFixture(b2Fixture* fixture)
{
    if (GetBodyEntity(*fixture->GetBody()) == nullptr || !MeetsMask(*fixture, mask))
        return true;
    // The overlap test counts both skins and a little more; twice that is ample.
    constexpr float kSkin = 4.0f * b2_polygonRadius;
    b2AABB box;
    fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
    const float left = MetresToUnits(box.lowerBound.x - kSkin);
    const float top = MetresToUnits(box.lowerBound.y - kSkin);
    out.emplace_back(left, top, MetresToUnits(box.upperBound.x + kSkin) - left,
                     MetresToUnits(box.upperBound.y + kSkin) - top);
    return true;
}

OverlapsObjectsCallback::OverlapsObjectsCallback(const fpRect& rect) : box(rect) {}

bool OverlapsObjectsCallback::ReportFixture(b2Fixture* fixture)
{
    if (MeetsMask(*fixture, kMask) && OverlapsBox(*fixture, box)) {
        found = true;
        return false;
    }
    return true;
}

TraceObjectsCallback::TraceObjectsCallback(std::vector<TraceHit>& out_, std::uint32_t mask_, bool nearestOnly_)
    : out(out_), mask(mask_), nearestOnly(nearestOnly_)
{}

float TraceObjectsCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
{
    Entity* entity = GetBodyEntity(*fixture->GetBody());
    if (entity == nullptr || !MeetsMask(*fixture, mask))
        return -1.0f;
    TraceHit hit;
    hit.entity = entity;
    hit.point = {MetresToUnits(point.x), MetresToUnits(point.y)};
    hit.normal = {normal.x, normal.y};
    hit.fraction = fraction;
    hit.remainder = 1.0f - fraction;
    out.push_back(hit);
    // Clipping to this fraction leaves only nearer hits to come.
    return nearestOnly ? fraction : 1.0f;
}

} // namespace qrn
