// The whole flight data of a map: the reveal set-up, the node kinds, then the fog they start with.
#include "Game/World/TileMap.h"

namespace qrn {

void TileMap::UpdateFlightData(TileMapSimulator& simulator)
{
    InitializeReveal();
    UpdateNodeKinds(simulator);
    UpdateNodeFog();
}

} // namespace qrn
