/*
 * Reads a space map ship in two passes: one table for the ship's look and its movement attributes,
 * and another for the nested rotation structure.
 */
#include "Game/Definitions/Mission/SpaceActorDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(SpaceActorDefinition)

namespace {

using S = SpaceActorDefinition;

const FieldRow<S> kFields[] = {
    Field<&S::SpaceCharacter>("SpaceCharacter"),
    Field<&S::MaxSpeed>("Movement", "MaxSpeed"),
    Field<&S::Acceleration>("Movement", "Acceleration"),
    Field<&S::Deceleration>("Movement", "Deceleration"),
};

const FieldRow<SpaceActorRotation> kRotationFields[] = {
    Field<&SpaceActorRotation::Speed>(nullptr, "Speed"),
    Field<&SpaceActorRotation::Max>(nullptr, "Max"),
};

} // namespace

void SpaceActorDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    // The rotation rows name attributes of the Rotation element itself, so they need that element
    // and not its parent. Without it, Rotation keeps its present values.
    if (const pugi::xml_node rotation = element.child("Rotation"))
        ReadFields(rotation, Rotation, kRotationFields);
}

} // namespace qrn
