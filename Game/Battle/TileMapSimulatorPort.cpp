/*
 * Forwards the port's calls to the tile-map simulator, passing on only the time step of a frame
 * and dropping the door flag; for flight data the map is called instead and given the simulator.
 */
#include "Game/Battle/TileMapSimulatorPort.h"

#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/TileMap.h"

namespace qrn {

void TileMapSimulatorPort::RebuildGraph()
{
    simulator_->RebuildGraph();
}

void TileMapSimulatorPort::UpdateObjectLinks(GameObject& object)
{
    simulator_->UpdateObjectLinks(object);
}

void TileMapSimulatorPort::SetDoorBlocking(Door& door, bool)
{
    simulator_->SetDoorBlocking(door);
}

void TileMapSimulatorPort::UpdateFlightData(TileMap& map)
{
    map.UpdateFlightData(*simulator_);
}

void TileMapSimulatorPort::Update(const FrameTime& frame)
{
    simulator_->Update(frame.dt);
}

void TileMapSimulatorPort::UpdateReveal()
{
    simulator_->UpdateReveal();
}

} // namespace qrn
