#pragma once
#include <unordered_map>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// Per damage type: the factor against each armor type, and the friendly-fire factor.
class DamageTypeDefinition : public DefinitionBase_AutoDecl<DamageTypeDefinition>
{
public:
    // Armor type -> factor.
    std::unordered_map<mapped_const_string_ref, float> Multipliers;
    float FriendlyFireMultiplier = 1.0f;

    void Read(pugi::xml_node element) override;

    // The factor against an armor type (interned name); 1 when none is given.
    float GetMultiplier(const mapped_const_string_ref& armorType) const;
};

QRN_DECLARE_DEFINITION_TABLE(DamageTypeDefinition);

} // namespace qrn
