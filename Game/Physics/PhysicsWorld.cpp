#include "Game/Physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/World/Entity.h"

namespace qrn {

void PhysicsWorld::Create()
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    // Without settings (tools, tests) nothing pulls.
    const float gravity = settings != nullptr ? settings->GetFloat("Game.Gravity") : 0.0f;
    world = std::make_shared<b2World>(b2Vec2(0.0f, static_cast<float>(UnitsToMetres(gravity))));
    const b2BodyDef groundDefinition;
    ground = world->CreateBody(&groundDefinition);
}

} // namespace qrn
