/*
 * Reads a damage type's factors against armor types and its friendly-fire factor, and answers
 * lookups with a neutral 1 for unlisted armor.
 */
#include "Game/Definitions/Base/DamageTypeDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(DamageTypeDefinition)

void DamageTypeDefinition::Read(pugi::xml_node element)
{
    for (pugi::xml_node multiplier = element.child("Multiplier"); multiplier;
         multiplier = multiplier.next_sibling("Multiplier")) {
        const auto armorType = RequiredField<mapped_const_string_ref>(multiplier, nullptr, "AgainstArmorType");
        // Assignment lets a later Multiplier for the same armor type replace an earlier one; types
        // not mentioned keep their factor.
        Multipliers[armorType] = RequiredField<float>(multiplier, nullptr, "Value");
    }
    ReadField(element, "FriendlyFireMultiplier", nullptr, FriendlyFireMultiplier);
}

float DamageTypeDefinition::GetMultiplier(const mapped_const_string_ref& armorType) const
{
    const auto found = Multipliers.find(armorType);
    return found == Multipliers.end() ? 1.0f : found->second;
}

} // namespace qrn
