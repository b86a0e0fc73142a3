/*
 * Converts velocities between world units per second and Box2D's metres per second on the way to
 * and from a body. The setters accept a null or static body and leave it alone.
 */
#include "Game/World/BodyMotion.h"

#include <box2d/box2d.h>

#include "Game/World/Entity.h"

namespace qrn {

void SetBodyLinearVelocity(b2Body* body, const fpVector2& velocity)
{
    if (body == nullptr || body->GetType() == b2_staticBody)
        return;
    const b2Vec2 metres(static_cast<float>(UnitsToMetres(velocity.x)), static_cast<float>(UnitsToMetres(velocity.y)));
    // 120 units per second arrive here as 1 m/s. A zero velocity leaves a sleeping body asleep.
    if (metres.x != 0.0f || metres.y != 0.0f)
        body->SetAwake(true);
    body->SetLinearVelocity(metres);
}

void SetBodyAngularVelocity(b2Body* body, float radiansPerSecond)
{
    if (body == nullptr || body->GetType() == b2_staticBody)
        return;
    if (radiansPerSecond != 0.0f)
        body->SetAwake(true);
    body->SetAngularVelocity(radiansPerSecond);
}

fpVector2 GetBodyLinearVelocity(const b2Body& body)
{
    const b2Vec2& v = body.GetLinearVelocity();
    return {MetresToUnits(v.x), MetresToUnits(v.y)};
}

} // namespace qrn
