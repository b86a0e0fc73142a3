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

// One contact of a shot's flight.
struct ProjectileHit
{
    Entity::ID entity;
    fpVector2 point;
    fpVector2 normal;
    float fraction = 0.0f;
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

    // Flight state of the projectile member.
    // A definition name whose objects the shot passes through; empty for none.
    std::string ignoredDefinition;
    std::vector<Entity::ID> ignoredEntities;
    std::vector<Entity::ID> touchedEntities;
    float flightTime = 0.0f;
    float travelled = 0.0f;

    CollisionType damageMask = static_cast<CollisionType>(0);
    CollisionType bounceMask = static_cast<CollisionType>(0);
    CollisionType stopMask = static_cast<CollisionType>(0);
    DamageInfo damage;
    std::uint32_t trajectorySeed = 0;
    bool flightStarted = false;

    // More flight state: the traced path, its contacts, and entities already damaged.
    std::vector<fpVector2> trajectoryPoints;
    std::vector<ProjectileHit> hits;
    std::vector<Entity::ID> damagedEntities;
    float traceTime = 0.0f;

    float traceDistance = 0.0f;
    float sightLineLength = 0.0f;
    Color4 sightLineColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool showExplosionRadius = false;
    bool flightEnded = false;
    std::int32_t bounceCount = 0;
    fpVector2 flightVelocity;

private:
    std::shared_ptr<const ProjectileDefinition> m_definition;
};

} // namespace qrn
