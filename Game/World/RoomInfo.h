#pragma once
// One room of a ship: environment, cell rectangle, door and spawn-point lists and the values the
// level builder and the entity generator share.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class OutputArchive;
class InputArchive;

struct CellRect
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const CellRect&) const = default;
};

class RoomInfo
{
public:
    // Room types of the level builder's layouts.
    static constexpr std::int32_t kRoomTypeCount = 6;

    // Position of the environment in the EnvironmentDefinition table plus 1; 0 when absent.
    void UpdateEnvironmentIndex();

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);

    std::string SourceName; // not saved
    std::string Environment;
    CellRect Cells;
    std::int32_t Index = 0;
    std::int32_t EnvironmentIndex = 0; // recomputed, not saved
    std::int32_t GenerationA = 0;
    std::int32_t Capacity = -1;
    std::int32_t OpenDoors = 0;
    bool DisableOpenDoors = false;
    bool NoFogOfWar = false;
    std::int32_t RoomType = 0;
    std::int32_t ForbidLevel = 0; // not saved: a loaded room has 0
    std::vector<iVector2> PortalCells;
    std::vector<std::int32_t> DoorIds;
    std::vector<std::int32_t> NeighbourRooms;
    std::vector<std::int32_t> SpawnPointIds;
    float GenerationB = 0.0f;
    std::int32_t GenerationC = 0;
};

} // namespace qrn
