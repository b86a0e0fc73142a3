/*
 * Saves and loads the camera move with its progress, so a move saved with elapsed 1.5 and duration
 * 4 comes back with both; Write and Read go through the fields in the same order and must change
 * together.
 */
#include "Game/World/SpaceGameState.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void SpaceGameState::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteBool(active);
    archive.WriteBool(started);
    archive.WriteRaw8(startPoint);
    archive.WriteRaw8(targetPoint);
    archive.WriteRaw4(elapsed);
    archive.WriteRaw4(duration);
    archive.WriteRaw4(speed);
    archive.WriteRaw4(holdTime);
    // One byte is enough only while the easing values stay below 256.
    archive.WriteByte(static_cast<std::uint8_t>(easing));
}

void SpaceGameState::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    active = archive.ReadBool();
    started = archive.ReadBool();
    archive.ReadRaw8(startPoint);
    archive.ReadRaw8(targetPoint);
    archive.ReadRaw4(elapsed);
    archive.ReadRaw4(duration);
    archive.ReadRaw4(speed);
    archive.ReadRaw4(holdTime);
    archive.ReadEnumByte(easing);
}

} // namespace qrn
