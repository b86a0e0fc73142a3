#pragma once
// The base of every object of the battle world: id, type tag, the level and map it belongs to,
// collision bits, position (from the Box2D body when it has one), bounds, pivot and seed.
#include <cstdint>

#include <boost/noncopyable.hpp>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"

class b2Body;
class b2Fixture;

namespace qrn {

class OutputArchive;
class InputArchive;

#define QRN_ENTITY_TYPE_WORDS(X)                                                                                       \
    X(TileMap, 0, "TileMap")                                                                                           \
    X(GameObject, 1, "GameObject")                                                                                     \
    X(PhysicalObject, 2, "PhysicalObject")                                                                             \
    X(Ladder, 3, "Ladder")                                                                                             \
    X(Projectile, 4, "Projectile")                                                                                     \
    X(WorldText, 5, "WorldText")                                                                                       \
    X(ShapeObject, 6, "ShapeObject")                                                                                   \
    X(Effect, 7, "Effect")
QRN_VOCABULARY(EntityType, int32_t, QRN_ENTITY_TYPE_WORDS)

// A typed 32-bit id; 0 is no object.
template <class T>
struct IDType
{
    std::uint32_t value = 0;

    constexpr IDType() = default;
    constexpr explicit IDType(std::uint32_t v) : value(v) {}
    constexpr bool IsValid() const { return value != 0; }
    constexpr bool operator==(const IDType& o) const { return value == o.value; }
    constexpr bool operator!=(const IDType& o) const { return value != o.value; }
};

class Entity;

// Entity ids hash to themselves, as integer keys do.
struct EntityIdHash
{
    std::uint32_t operator()(const IDType<Entity>& id) const { return id.value; }
};

// Box2D works in metres: metres = units x kMetresPerUnit, units = metres / kMetresPerUnit.
// The factor is the float nearest 1/120, applied in double precision.
inline constexpr double kMetresPerUnit = static_cast<double>(1.0f / 120.0f);
inline constexpr float kTileWidthUnits = 120.0f;
inline constexpr float kTileHeightUnits = 60.0f;

double UnitsToMetres(float units);
float MetresToUnits(double metres);

// floor(v) as a cell coordinate, clamped to +-2^30 first so the cast is defined; NaN gives the low end,
// which lies outside every grid.
std::int32_t FloorToCell(double v);

// The tile holding a point, for an entity anchored at pivot (fractions of a tile).
iVector2 TileOfPoint(const fpVector2& point, const fpVector2& pivot);

class Entity : public PooledObjectThreadSafe, private boost::noncopyable
{
public:
    using ID = IDType<Entity>;

    virtual ~Entity() = 0;

    // The Entity block; subclasses write it first, then their own.
    virtual void Write(OutputArchive& archive) const;
    virtual void Read(InputArchive& archive);

    fpVector2 GetPosition() const;
    void SetPosition(const fpVector2& p);
    fpRect GetBounds() const;
    fpVector2 GetCenter() const;
    iVector2 GetTilePosition() const;
    iVector2 GetTileOfPoint(const fpVector2& p) const;
    // Starts drawing between physics steps: the position (the body's when there is one) and the angle
    // become current and previous, and the entity keeps its own position from now on. Later calls do
    // nothing.
    void BeginInterpolation();
    // Stores the angular velocity; a body that is not static takes it, woken when it turns.
    void SetAngularVelocity(float w);
    // An actor is a game object of kind 1; the game-object layer answers for its own kind.
    virtual bool IsActor() const { return false; }

    ID id;
    std::int32_t sourceKey[2] = {0, 0};
    ID originMapId;
    ID ownerMapId;
    const EntityType type;
    std::int32_t destroyState = 0;
    std::int32_t registerState = 0;
    CollisionType collisionType = static_cast<CollisionType>(0);
    CollisionType collideAgainst = static_cast<CollisionType>(-1);
    fpVector2 position;
    fpVector2 velocity;
    fpVector2 previousPosition;
    float angle = 0.0f;
    float angularVelocity = 0.0f;
    float previousAngle = 0.0f;
    bool keepOwnPosition = false;
    bool stuckInSolid = false;
    fpVector2 boundsOffset;
    fpVector2 boundsSize;
    // Grows the bounds on each side for the main fixture and the start-inside test of traces.
    fpVector2 boundsMargin;
    b2Body* body = nullptr;       // owned by the physics member
    b2Fixture* fixture = nullptr; // the body's main fixture
    fpVector2 pivot;
    std::uint32_t seed = 0;

protected:
    // Draws the seed from the program's generator (when one is set).
    explicit Entity(EntityType tag);

private:
    void MoveBody(const fpVector2& p);
};

} // namespace qrn
