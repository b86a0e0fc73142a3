/*
 * Turns gravity, drag and a speed cap into the acceleration that IntegratorRK4::Step samples four
 * times per step, so the cap acts inside the integration, not on its result.
 */
#include "Game/Battle/ProjectileIntegrator.h"

#include <cmath>

#include "Game/World/Projectile.h"

namespace qrn {

ProjectileIntegrator::ProjectileIntegrator(const Projectile& projectile, const fpVector2& gravity)
    : projectile_(&projectile), gravity_(gravity)
{}

fpVector2 ProjectileIntegrator::GetAcceleration(const State& state) const
{
    const ProjectileDefinition& d = projectile_->GetDefinition();
    const fpVector2 v = state.velocity;
    const fpVector2 a = gravity_ * d.GravityFactor - v * d.AirResistance;
    // The speed after the probe never passes MaxSpeed; that bounds the acceleration.
    fpVector2 w = v + a * kProbeSeconds;
    const float lengthSquared = w.x * w.x + w.y * w.y;
    // With MaxSpeed 100, v = (0, 98) and a = (0, 100), w is (0, 103), is scaled to (0, 100), and
    // the result is (0, 40).
    if (lengthSquared > d.MaxSpeed * d.MaxSpeed)
        w = w * (d.MaxSpeed / std::sqrt(lengthSquared));
    return (w - v) * (1.0f / kProbeSeconds);
}

fpVector2 LimitLength(const fpVector2& v, float maximum)
{
    const float lengthSquared = v.x * v.x + v.y * v.y;
    // A zero vector leaves here, so the division below cannot meet a zero length.
    if (lengthSquared <= maximum * maximum)
        return v;
    return v * (maximum / std::sqrt(lengthSquared));
}

} // namespace qrn
