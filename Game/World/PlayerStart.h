#pragma once
// Where a crew member may start a battle on a ship.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class OutputArchive;
class InputArchive;

struct PlayerStart
{
    iVector2 Tile;
    std::int32_t Priority = 1;
    std::string CrewName;
    bool ReadyRoomSlot = false;

    // The tile of a "player_start" entity's position.
    static iVector2 TileOf(const fpVector2& position);

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

} // namespace qrn
