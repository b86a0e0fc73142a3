#include "Game/World/TileMapZone.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void TileMapZone::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteBool(Active);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(Type)));
    archive.WriteVarUInt(static_cast<std::uint32_t>(Route.size()));
    for (const iVector2& cell : Route)
        archive.WriteRaw8(cell);
    archive.WriteRaw4(EntityId);
    archive.WriteString(Name);
}

void TileMapZone::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    Active = archive.ReadBool();
    archive.ReadEnumByte(Type);
    const std::uint32_t count = archive.ReadVarUInt();
    archive.CheckCount(count, 8);
    Route.assign(count, iVector2{});
    for (iVector2& cell : Route)
        archive.ReadRaw8(cell);
    archive.ReadRaw4(EntityId);
    Name = archive.ReadString();
    archive.Check(Type == ZoneType::Evacuation || Type == ZoneType::ZoneObjective, "Invalid ZoneType");
}

} // namespace qrn
