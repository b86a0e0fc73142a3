#pragma once
// Motion handed to an entity's Box2D body. Only bodies that are not static take a velocity; a
// non-zero one wakes the body first.
#include "Framework/Code/Common/Core/Geometry.h"

class b2Body;

namespace qrn {

// velocity in world units per second.
void SetBodyLinearVelocity(b2Body* body, const fpVector2& velocity);
void SetBodyAngularVelocity(b2Body* body, float radiansPerSecond);
// The body's linear velocity in world units per second.
fpVector2 GetBodyLinearVelocity(const b2Body& body);

} // namespace qrn
