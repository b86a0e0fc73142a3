#pragma once
// A flying shot. Its flight state belongs to the projectile member and is never saved; the entity
// keeps only the plain Entity block.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/World/Entity.h"

namespace qrn {

// One recorded point of a flight: seconds of flight and where the shot was.
struct TrajectoryPoint
{
    float time = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

enum class ProjectileEventKind : std::int32_t
{
    Start = 0,
    Bounce = 1,
    Hit = 2,
    PassThrough = 3,
    Stop = 4,
};

// One event of a flight, in flight order.
struct ProjectileHitEvent
{
    ProjectileEventKind kind = ProjectileEventKind::Start;
    // The shot's velocity when the event was made, before any reflection.
    fpVector2 velocity;
    // (0, 0) for a start and for a stop without contact.
    fpVector2 normal;
    Entity::ID entity;
    // The character part hit; empty otherwise.
    std::string name;
    // Flag word of the tile-map cell hit.
    std::uint32_t cell = 0;
    Entity::ID tileMap;
    // Index of the point recorded with the event.
    std::int32_t point = 0;
};

// A hat the shot passed through, knocked off once the flight is clear of it.
struct PendingHat
{
    Entity::ID entity;
    std::int32_t event = 0;
};

// 0 flies in the frame loop; 1 is simulated at once for a preview and never changes the world.
enum class ProjectileMode : std::int32_t
{
    Live = 0,
    Preview = 1,
};

class Projectile : public Entity
{
public:
    // The preview form: no definition until it is reset.
    Projectile();
    explicit Projectile(std::shared_ptr<const ProjectileDefinition> definition);
    ~Projectile() override;

    // Starts the shot afresh from the definition; draws a new trajectory seed.
    void Reset(std::shared_ptr<const ProjectileDefinition> definition);
    // Sets the flight velocity and the spin, which follows the horizontal sense of the direction.
    void SetDirection(const fpVector2& direction);
    const ProjectileDefinition& GetDefinition() const;
    bool HasDefinition() const { return m_definition != nullptr; }

    // Clears the record of a flight so that it can be flown again from where the shot stands.
    void ResetFlight();
    // The point of the event, or of the last point when the index is out of range.
    fpVector2 GetEventPoint(const ProjectileHitEvent& event) const;

    // Flight state of the projectile member.
    // A definition name whose objects the shot passes through; empty for none.
    std::string ignoredDefinition;
    // Objects the flight never hits (the cover around the shooter).
    std::vector<Entity::ID> ignoredEntities;
    // Objects already hit and passed through in this flight.
    std::vector<Entity::ID> touchedEntities;
    // The shooter's faction name; empty for none.
    std::string faction;
    Entity::ID shooter;
    ProjectileMode mode = ProjectileMode::Live;
    float elapsed = 0.0f;
    float travelled = 0.0f;

    CollisionType damageMask = static_cast<CollisionType>(0);
    CollisionType bounceMask = static_cast<CollisionType>(0);
    CollisionType stopMask = static_cast<CollisionType>(0);
    DamageInfo damage;
    // Handed to every direct hit of the shot.
    std::uint32_t trajectorySeed = 0;

    std::vector<TrajectoryPoint> points;
    std::vector<ProjectileHitEvent> events;
    std::vector<PendingHat> pendingHats;

    // The length limit of a preview.
    float traceDistance = 0.0f;
    float sightLineLength = 0.0f;
    Color4 sightLineColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool showExplosionRadius = false;
    bool effectsSpawned = false;
    std::int32_t bounceCount = 0;
    fpVector2 flightVelocity;

private:
    std::shared_ptr<const ProjectileDefinition> m_definition;
};

} // namespace qrn
