/*
 * Saves a script graph as version 0 and three zero counts, and on loading refuses a save in which
 * one of the three is not zero.
 */
#include "Game/World/ScriptSystem.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void ScriptSystem::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(0); // nodes
    archive.WriteVarUInt(0); // sources
    archive.WriteVarUInt(0); // connections
}

void ScriptSystem::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    for (int i = 0; i < 3; ++i)
        archive.Check(archive.ReadVarUInt() == 0, "CorruptData");
}

} // namespace qrn
