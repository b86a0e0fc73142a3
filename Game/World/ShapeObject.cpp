/*
 * Saves and loads a shape as its Entity part followed by a version of its own and its own fields,
 * in the same order both ways, so the base call must stay first in both methods.
 */
#include "Game/World/ShapeObject.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

ShapeObject::ShapeObject(std::int32_t kind) : Entity(EntityType::ShapeObject), shapeKind(kind) {}

ShapeObject::~ShapeObject() = default;

void ShapeObject::Write(OutputArchive& archive) const
{
    Entity::Write(archive);
    archive.WriteVarUInt(0);
    archive.WriteRaw8(size);
    archive.WriteString(name);
    archive.WriteByte(static_cast<std::uint8_t>(shapeKind));
    archive.WriteBool(occupied);
}

void ShapeObject::Read(InputArchive& archive)
{
    Entity::Read(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw8(size);
    name = archive.ReadString();
    archive.ReadEnumByte(shapeKind);
    occupied = archive.ReadBool();
    // Kinds 0 and 1 pass; 2 fails.
    archive.Check(shapeKind <= kRectangle, "Invalid shape type");
}

} // namespace qrn
