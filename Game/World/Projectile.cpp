/*
 * Holds a shot's state and prepares it for flight. Reset copies the definition's values into the
 * projectile, where they can differ per shot, and clears the last flight through ResetFlight.
 * SetDirection comes after Reset, because it needs the definition and Reset zeroes the velocity.
 */
#include "Game/World/Projectile.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/World/BodyMotion.h"

namespace qrn {

Projectile::Projectile() : Entity(EntityType::Projectile) {}

Projectile::Projectile(std::shared_ptr<const ProjectileDefinition> definition) : Entity(EntityType::Projectile)
{
    Reset(std::move(definition));
}

Projectile::~Projectile() = default;

void Projectile::Reset(std::shared_ptr<const ProjectileDefinition> definition)
{
    QRN_ASSERT(definition != nullptr, "projectile reset without definition");
    destroyState = 0;
    ignoredDefinition.clear();
    ignoredEntities.clear();
    faction.clear();
    shooter = {};
    mode = ProjectileMode::Live;
    effectsSpawned = false;
    ResetFlight();

    const ProjectileDefinition& d = *definition;
    damageMask = d.ObjectDamageMask;
    bounceMask = d.ObjectBounceMask;
    stopMask = d.ObjectStopMask;
    damage = d.Damage;
    // A MaxTraceDistance of 0 means unset: with Distance 800 the trace is then 800 long.
    traceDistance = d.MaxTraceDistance != 0.0f ? d.MaxTraceDistance : d.Distance;
    sightLineLength = d.SightLineLength;
    sightLineColor = d.SightLineColor;
    showExplosionRadius = d.ShowExplosionRadius;
    flightVelocity = {};
    m_definition = std::move(definition);
    // Without a global generator the previous seed stays.
    if (Random* random = GetGlobalRandom())
        trajectorySeed = random->NextUInt();
}

void Projectile::SetDirection(const fpVector2& direction)
{
    const ProjectileDefinition& d = GetDefinition();
    // The direction should have length 1, or the speed differs from MuzzleSpeed. A vertical shot,
    // with x = 0, takes the positive spin.
    flightVelocity = direction * d.MuzzleSpeed;
    angularVelocity = direction.x < 0.0f ? -d.RotationalVelocity : d.RotationalVelocity;
    SetBodyAngularVelocity(body, angularVelocity);
}

// Velocity, seed, masks and ignored entities are kept, so a repeated flight starts with the same
// settings.
void Projectile::ResetFlight()
{
    points.clear();
    events.clear();
    pendingHats.clear();
    touchedEntities.clear();
    elapsed = 0.0f;
    travelled = 0.0f;
    bounceCount = 0;
}

fpVector2 Projectile::GetEventPoint(const ProjectileHitEvent& event) const
{
    if (points.empty())
        return GetPosition();
    // The sign is tested before the cast, as -1 would become a huge index. With five points, both
    // -1 and 7 give index 4.
    const std::size_t index = event.point >= 0 && static_cast<std::size_t>(event.point) < points.size()
                                  ? static_cast<std::size_t>(event.point)
                                  : points.size() - 1;
    return {points[index].x, points[index].y};
}

const ProjectileDefinition& Projectile::GetDefinition() const
{
    QRN_ASSERT(m_definition != nullptr, "projectile without definition");
    return *m_definition;
}

} // namespace qrn
