/*
 * Keeps the position, motion and identity of a battle object and converts between world units,
 * Box2D metres and tile cells. Bounds, centre, tile and saving all go through GetPosition, which
 * reads the body until keepOwnPosition is set and the position field from then on. SetPosition and
 * Read therefore update both the fields and the body.
 */
#include "Game/World/Entity.h"

#include <box2d/box2d.h>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/World/BodyMotion.h"

namespace qrn {

namespace {

// Far enough inside the 32-bit range that neither the cast nor the subtraction in FloorToCell can
// overflow.
constexpr double kCellLimit = 1073741824.0; // 2^30

} // namespace

double UnitsToMetres(float units)
{
    return static_cast<double>(units) * kMetresPerUnit;
}

float MetresToUnits(double metres)
{
    return static_cast<float>(metres / kMetresPerUnit);
}

std::int32_t FloorToCell(double v)
{
    // Written as a negation so that NaN, which fails every ordered comparison, is caught here too.
    if (!(v > -kCellLimit))
        return static_cast<std::int32_t>(-kCellLimit);
    if (v > kCellLimit)
        return static_cast<std::int32_t>(kCellLimit);
    const auto truncated = static_cast<std::int32_t>(v);
    // The cast rounds towards zero, so negative fractions need a step down: -0.5 truncates to 0
    // and becomes -1, while -2.0 stays -2.
    return truncated > v ? truncated - 1 : truncated;
}

iVector2 TileOfPoint(const fpVector2& point, const fpVector2& pivot)
{
    // The sums in single precision, the divisions in double.
    const float sx = point.x + (0.5f - pivot.x);
    const float sy = point.y + (0.5f - pivot.y);
    // With a pivot of (0.5, 0.5) the point (130, -1) lies in tile (1, -1).
    return {FloorToCell(static_cast<double>(sx) / kTileWidthUnits),
            FloorToCell(static_cast<double>(sy) / kTileHeightUnits)};
}

Entity::Entity(EntityType tag) : type(tag)
{
    // Each entity built draws one value, so the order of creation affects later random results.
    // Without a generator the seed stays 0.
    if (Random* random = GetGlobalRandom())
        seed = random->NextUInt();
}

Entity::~Entity() = default;

fpVector2 Entity::GetPosition() const
{
    if (body != nullptr && !keepOwnPosition) {
        const b2Vec2& p = body->GetPosition();
        return {MetresToUnits(p.x), MetresToUnits(p.y)};
    }
    return position;
}

void Entity::MoveBody(const fpVector2& p)
{
    if (body != nullptr) {
        const b2Vec2 metres(static_cast<float>(UnitsToMetres(p.x)), static_cast<float>(UnitsToMetres(p.y)));
        // Only the location changes; the body keeps its current angle.
        body->SetTransform(metres, body->GetAngle());
    }
}

void Entity::SetPosition(const fpVector2& p)
{
    position = p;
    // Setting the previous position as well keeps a jump from being drawn as a slide from the old
    // place.
    previousPosition = p;
    MoveBody(p);
}

void Entity::BeginInterpolation()
{
    if (keepOwnPosition)
        return;
    // Must be read before keepOwnPosition is set; afterwards GetPosition would return the field,
    // which may lag behind the body.
    const fpVector2 p = GetPosition();
    if (body != nullptr)
        angle = body->GetAngle();
    position = p;
    previousPosition = p;
    previousAngle = angle;
    keepOwnPosition = true;
}

void Entity::SetAngularVelocity(float w)
{
    angularVelocity = w;
    SetBodyAngularVelocity(body, w);
}

fpRect Entity::GetBounds() const
{
    const fpVector2 corner = GetPosition() + boundsOffset;
    return {corner.x, corner.y, boundsSize.x, boundsSize.y};
}

fpVector2 Entity::GetCenter() const
{
    return GetPosition() + boundsOffset + boundsSize * 0.5f;
}

iVector2 Entity::GetTilePosition() const
{
    return TileOfPoint(GetPosition(), pivot);
}

iVector2 Entity::GetTileOfPoint(const fpVector2& p) const
{
    return TileOfPoint(p, pivot);
}

void Entity::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(id.value);
    archive.WriteRaw4(sourceKey[0]);
    archive.WriteRaw4(sourceKey[1]);
    archive.WriteRaw4(originMapId.value);
    archive.WriteRaw4(ownerMapId.value);
    archive.WriteRaw4(collisionType);
    archive.WriteRaw4(collideAgainst);
    archive.WriteRaw8(pivot);
    archive.WriteRaw4(seed);
    // Saves the result of GetPosition because the position field can be stale while the body
    // drives the entity.
    archive.WriteRaw8(GetPosition());
}

void Entity::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(id.value);
    archive.ReadRaw4(sourceKey[0]);
    archive.ReadRaw4(sourceKey[1]);
    archive.ReadRaw4(originMapId.value);
    archive.ReadRaw4(ownerMapId.value);
    archive.ReadRaw4(collisionType);
    archive.ReadRaw4(collideAgainst);
    archive.ReadRaw8(pivot);
    archive.ReadRaw4(seed);
    fpVector2 p;
    archive.ReadRaw8(p);
    // A body cannot stand at a NaN or an infinity.
    archive.Check(p.IsFinite(), "Invalid entity position");
    position = p;
    previousPosition = p;
    MoveBody(p);
}

} // namespace qrn
