/*
 * Reads how hits on a body part count, taking four values from attributes of the OnHit child and
 * the two crit values from children of their own.
 */
#include "Game/Definitions/Base/BodyPartDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BodyPartDefinition)

namespace {

using B = BodyPartDefinition;

// Without OnHit a new record keeps factor 1 and modifier chance 0.
const FieldRow<B> kFields[] = {
    Field<&B::DamageModifier>("OnHit", "DamageModifier"),
    Field<&B::WorldTextDefinition>("OnHit", "WorldTextDefinition"),
    Field<&B::ApplyModifier>("OnHit", "ApplyModifier"),
    Field<&B::ApplyModifierChance>("OnHit", "ApplyModifierChance"),
    Field<&B::CritFactor>("CritFactor"),
    Field<&B::CanCrit>("CanCrit"),
};

} // namespace

void BodyPartDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
