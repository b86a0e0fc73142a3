/*
 * Builds doors and loot containers as game objects of kind 0 and saves their extra fields behind
 * the GameObject block. Each class adds a version number of its own, and Read must take the fields
 * in exactly the order in which Write puts them.
 */
#include "Game/World/Door.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

Door::Door(std::shared_ptr<const GameObjectDefinition> definition) : GameObject(0, std::move(definition)) {}

void Door::Write(OutputArchive& archive) const
{
    GameObject::Write(archive);
    archive.WriteVarUInt(0);
    archive.WriteBool(dockingDoor);
    archive.WriteBool(openOnAlarm);
    archive.WriteVarUInt(static_cast<std::uint32_t>(cells.size()));
    for (const auto& cell : cells)
        archive.WriteRaw8(cell);
}

void Door::Read(InputArchive& archive)
{
    GameObject::Read(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    dockingDoor = archive.ReadBool();
    openOnAlarm = archive.ReadBool();
    const std::uint32_t count = archive.ReadVarUInt();
    // 8 is the size in bytes of one cell, two 32-bit integers. The check precedes assign so that a
    // damaged count is caught before the vector is sized from it.
    archive.CheckCount(count, 8);
    cells.assign(count, {});
    for (auto& cell : cells)
        archive.ReadRaw8(cell);
}

Loot::Loot(std::shared_ptr<const GameObjectDefinition> definition) : GameObject(0, std::move(definition)) {}

void Loot::Write(OutputArchive& archive) const
{
    GameObject::Write(archive);
    archive.WriteVarUInt(0);
    archive.WriteString(lootName);
}

void Loot::Read(InputArchive& archive)
{
    GameObject::Read(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    lootName = archive.ReadString();
}

} // namespace qrn
