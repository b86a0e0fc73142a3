#pragma once
#include <cstdint>
#include <string>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// How a hit on a body part of a unit is treated.
class BodyPartDefinition : public DefinitionBase_AutoDecl<BodyPartDefinition>
{
public:
    float DamageModifier = 1.0f;
    mapped_const_string_ref WorldTextDefinition = mapped_const_string_ref::Intern("damage_actor");
    mapped_const_string_ref ApplyModifier;
    float ApplyModifierChance = 0.0f;
    float CritFactor = 1.0f;
    bool CanCrit = true;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(BodyPartDefinition);

} // namespace qrn
