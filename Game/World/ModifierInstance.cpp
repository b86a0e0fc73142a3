/*
 * Saves and loads one modifier on a unit, with its definition stored by name and looked up again
 * in the modifier table on loading.
 */
#include "Game/World/ModifierInstance.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"

namespace qrn {

void ModifierInstance::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(roundsLeft);
    archive.WriteBool(active);
    archive.WriteRaw4Array(values);
    archive.WriteRaw4(value);
    archive.WriteCString(definition != nullptr ? definition->Name.c_str() : "");
}

void ModifierInstance::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(roundsLeft);
    active = archive.ReadBool();
    archive.ReadRaw4Array(values);
    archive.ReadRaw4(value);
    const std::string name = archive.ReadString();
    // Find yields null for an unknown name, which the check below reports after every field of the
    // block has been consumed.
    definition = TableOf<ModifierDefinition>().Find(name);
    isNew = false;
    archive.Check(definition != nullptr, "Invalid modifier definition");
}

} // namespace qrn
