/*
 * Forwards the physics port's calls unchanged to the physics simulator, apart from the two map
 * chain calls, which go to free functions instead.
 */
#include "Game/Battle/PhysicsSimulatorPort.h"

#include "Game/Navigation/WorldMaps.h"
#include "Game/Physics/MapChains.h"
#include "Game/Physics/PhysicsSimulator.h"

namespace qrn {

void PhysicsSimulatorPort::CreateBody(Entity& entity)
{
    simulator_->CreateBody(entity);
}

void PhysicsSimulatorPort::CreateMapChains(TileMap& map, TileMap& playerShip)
{
    CopyMapChains(map, playerShip);
}

void PhysicsSimulatorPort::RemoveMapChains(TileMap& map)
{
    // The world is needed only here: it supplies the tile maps handed to the removal along with
    // the departing map.
    RemoveMapChainCopies(map, TileMapsOf(*world_));
}

bool PhysicsSimulatorPort::IsTileBlocked(const iVector2& tile) const
{
    return simulator_->IsTileBlocked(tile, nullptr);
}

void PhysicsSimulatorPort::UpdateActiveEntities()
{
    simulator_->UpdateActiveEntities();
}

void PhysicsSimulatorPort::Step(const FrameTime& frame)
{
    simulator_->Step(frame);
}

void PhysicsSimulatorPort::PostStep()
{
    simulator_->PostStep();
}

} // namespace qrn
