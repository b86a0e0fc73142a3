#pragma once
// The battle's single Box2D world and its ground body. The World owns one and creates it when the
// battle starts; every body, map outline and joint of the battle lives in it.
#include <memory>

class b2World;
class b2Body;

namespace qrn {

struct PhysicsWorld
{
    // Shared: the World and the battle members hold the same world.
    std::shared_ptr<b2World> world;
    // Static, at the origin; hanging objects are jointed to it.
    b2Body* ground = nullptr;

    // Makes the world with gravity (0, "Game.Gravity" in metres), read from the settings now, and
    // the ground body. Positive gravity pulls towards increasing y.
    void Create();
};

} // namespace qrn
