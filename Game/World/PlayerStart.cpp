/*
 * Turns a world position into a start tile and stores start records. Read takes the fields in the
 * order Write puts them, with the version number first.
 */
#include "Game/World/PlayerStart.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/World/Entity.h"

namespace qrn {

namespace {

constexpr std::uint32_t kPlayerStartVersion = 1;
// Lifts a start standing exactly on a row boundary into the row above.
constexpr double kStandLiftUnits = 0.1;

} // namespace

// With a tile height of 16, for example, y = 32 gives 31.9 / 16, row 1 instead of 2; x gets no
// such shift.
iVector2 PlayerStart::TileOf(const fpVector2& position)
{
    return {FloorToCell(static_cast<double>(position.x) / kTileWidthUnits),
            FloorToCell((static_cast<double>(position.y) - kStandLiftUnits) / kTileHeightUnits)};
}

void PlayerStart::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(kPlayerStartVersion);
    archive.WriteRaw8(Tile);
    archive.WriteRaw4(Priority);
    archive.WriteString(CrewName);
    archive.WriteBool(ReadyRoomSlot);
}

void PlayerStart::Read(InputArchive& archive)
{
    std::uint32_t version = kPlayerStartVersion;
    archive.ReadVersion(version);
    archive.ReadRaw8(Tile);
    archive.ReadRaw4(Priority);
    CrewName = archive.ReadString();
    // Version 0 records end before this flag, so reading it there would consume bytes of whatever
    // follows.
    ReadyRoomSlot = version >= 1 ? archive.ReadBool() : false;
}

} // namespace qrn
