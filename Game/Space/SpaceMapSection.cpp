/*
 * Saves and restores the space map through one archive, where Load must read the pieces in exactly
 * the order in which Save wrote them.
 */
#include "Game/Space/SpaceMapSection.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn::SpaceMapSection {

void Save(OutputArchive& archive, const SpaceWorld& world)
{
    archive.WriteVarUInt(0);
    world.cameraMove.Write(archive);
    world.Save(archive);
}

void Load(InputArchive& archive, SpaceWorld& world)
{
    world.Clear();
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    world.cameraMove.Read(archive);
    world.Load(archive);
}

} // namespace qrn::SpaceMapSection
