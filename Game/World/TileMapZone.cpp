/*
 * Saves and loads one zone of a map, with both sides handling the fields in the same order.
 */
#include "Game/World/TileMapZone.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/World/CellList.h"

namespace qrn {

void TileMapZone::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteBool(Active);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(Type)));
    WriteCellList(archive, Route);
    archive.WriteRaw4(EntityId);
    archive.WriteString(Name);
}

void TileMapZone::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    Active = archive.ReadBool();
    archive.ReadEnumByte(Type);
    ReadCellList(archive, Route);
    archive.ReadRaw4(EntityId);
    Name = archive.ReadString();
    // Only these two types are accepted from an archive; the check comes last, so the fields are
    // already overwritten when it fails.
    archive.Check(Type == ZoneType::Evacuation || Type == ZoneType::ZoneObjective, "Invalid ZoneType");
}

} // namespace qrn
