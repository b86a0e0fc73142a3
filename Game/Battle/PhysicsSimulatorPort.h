#pragma once
// The physics member as the entity life cycle and the level population reach it.
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

class PhysicsSimulator;

class PhysicsSimulatorPort final : public PhysicsPort
{
public:
    PhysicsSimulatorPort(PhysicsSimulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}

    void CreateBody(Entity& entity) override;
    // The map built its own chains with its body; they are copied onto the player's ship.
    void CreateMapChains(TileMap& map, TileMap& playerShip) override;
    void RemoveMapChains(TileMap& map) override;
    // Blocked for any unit: no unit is ignored.
    bool IsTileBlocked(const iVector2& tile) const override;
    void UpdateActiveEntities() override;
    void Step(const FrameTime& frame) override;
    void PostStep() override;

private:
    PhysicsSimulator* simulator_;
    World* world_;
};

} // namespace qrn
