/*
 * Sets up a ladder and saves its length after the entity's own data; Read must take the fields in
 * the order Write puts them.
 */
#include "Game/World/Ladder.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

Ladder::Ladder() : Entity(EntityType::Ladder)
{
    pivot = {0.5f, 1.0f};
}

Ladder::~Ladder() = default;

void Ladder::Write(OutputArchive& archive) const
{
    Entity::Write(archive);
    archive.WriteVarUInt(0);
    archive.WriteRaw4(length);
}

void Ladder::Read(InputArchive& archive)
{
    Entity::Read(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(length);
}

} // namespace qrn
