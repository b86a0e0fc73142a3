#pragma once
// The navigation member as the entity life cycle and the level population reach it.
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

class TileMapSimulator;

class TileMapSimulatorPort final : public TileMapPort
{
public:
    explicit TileMapSimulatorPort(TileMapSimulator& simulator) : simulator_(&simulator) {}

    void RebuildGraph() override;
    void UpdateObjectLinks(GameObject& object) override;
    // The door's own open state decides what its cells pass, so the flag adds nothing.
    void SetDoorBlocking(Door& door, bool blocking) override;
    void UpdateFlightData(TileMap& map) override;
    void Update(const FrameTime& frame) override;
    void UpdateReveal() override;

private:
    TileMapSimulator* simulator_;
};

} // namespace qrn
