/*
 * Reads and writes the small shared pieces of a node's saved block: the version, target ids and
 * enum values. Each writer has a reader that must consume the same encoding in the same order.
 */
#include "Game/Script/ScriptNodeBlocks.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

namespace {
constexpr std::uint32_t kNodeBlockVersion = 0;
}

void WriteNodeBlockVersion(OutputArchive& archive)
{
    archive.WriteVarUInt(kNodeBlockVersion);
}

void ReadNodeBlockVersion(InputArchive& archive)
{
    std::uint32_t version = kNodeBlockVersion;
    archive.ReadVersion(version);
}

void WriteTargetId(OutputArchive& archive, ScriptTargetId id)
{
    archive.WriteRaw4(id.value);
}

ScriptTargetId ReadTargetId(InputArchive& archive)
{
    ScriptTargetId id;
    archive.ReadRaw4(id.value);
    return id;
}

void WriteEnumByteValue(OutputArchive& archive, std::int32_t number)
{
    // Only the low eight bits are kept: 256 would be saved as 0.
    archive.WriteByte(static_cast<std::uint8_t>(number));
}

std::int32_t ReadEnumByteValue(InputArchive& archive)
{
    return archive.ReadByte();
}

} // namespace qrn
