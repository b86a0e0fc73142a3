/*
 * Saves and loads one room and turns its environment name into a table index. Write and Read must
 * name the fields in the same order and width. Read then resets or recomputes the fields that are
 * not stored, so the values they had before the load do not survive.
 */
#include "Game/World/RoomInfo.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Base/EnvironmentDefinition.h"
#include "Game/World/CellList.h"

namespace qrn {

namespace {

constexpr std::uint32_t kRoomInfoVersion = 1;

} // namespace

void RoomInfo::UpdateEnvironmentIndex()
{
    const std::ptrdiff_t index = TableOf<EnvironmentDefinition>().FindIndex(Environment);
    // Found at position 0 gives 1 and at position 4 gives 5; a negative result, not found, gives
    // 0.
    EnvironmentIndex = index < 0 ? 0 : static_cast<std::int32_t>(index + 1);
}

void RoomInfo::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(kRoomInfoVersion);
    archive.WriteString(Environment);
    archive.WriteRaw16(Cells);
    archive.WriteRaw4(Index);
    archive.WriteRaw4(GenerationA);
    archive.WriteRaw4(Capacity);
    archive.WriteRaw4(OpenDoors);
    archive.WriteBool(DisableOpenDoors);
    archive.WriteBool(NoFogOfWar);
    archive.WriteByte(static_cast<std::uint8_t>(RoomType));
    WriteCellList(archive, PortalCells);
    archive.WriteRaw4Array(DoorIds);
    archive.WriteRaw4Array(NeighbourRooms);
    archive.WriteRaw4Array(SpawnPointIds);
    archive.WriteRaw4(GenerationB);
    archive.WriteRaw4(GenerationC);
}

void RoomInfo::Read(InputArchive& archive)
{
    std::uint32_t version = kRoomInfoVersion;
    archive.ReadVersion(version);
    Environment = archive.ReadString();
    archive.ReadRaw16(Cells);
    archive.ReadRaw4(Index);
    archive.ReadRaw4(GenerationA);
    archive.ReadRaw4(Capacity);
    archive.ReadRaw4(OpenDoors);
    DisableOpenDoors = archive.ReadBool();
    NoFogOfWar = archive.ReadBool();
    archive.ReadEnumByte(RoomType);
    ReadCellList(archive, PortalCells);
    archive.ReadRaw4Array(DoorIds);
    archive.ReadRaw4Array(NeighbourRooms);
    archive.ReadRaw4Array(SpawnPointIds);
    archive.ReadRaw4(GenerationB);
    archive.ReadRaw4(GenerationC);
    SourceName.clear();
    ForbidLevel = 0;
    // Needs the Environment read above, since the index follows the current definition table and
    // not the save.
    UpdateEnvironmentIndex();
    // Valid types are 0 to 5; 6 fails.
    archive.Check(RoomType >= 0 && RoomType < kRoomTypeCount, "Invalid RoomInfo RoomType");
}

} // namespace qrn
