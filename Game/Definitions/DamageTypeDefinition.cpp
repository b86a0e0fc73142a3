/*
 * Builds a table from armor type to damage multiplier out of the Multiplier children, which
 * GetMultiplier then queries.
 */
#include "Game/Definitions/DamageTypeDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(DamageTypeDefinition)

void DamageTypeDefinition::Read(pugi::xml_node element) {
  for (pugi::xml_node multiplier = element.child("Multiplier"); multiplier;
       multiplier = multiplier.next_sibling("Multiplier")) {
    const mapped_const_string_ref armorType =
        mapped_const_string_ref::Intern(XmlReadAttributeText(multiplier, "AgainstArmorType"));
    // A repeated armor type overwrites the earlier value, so the last one in the file counts.
    Multipliers[armorType] = XmlReadAttributeFloatRequired(multiplier, "Value");
  }
  ReadChildFloat(element, "FriendlyFireMultiplier", FriendlyFireMultiplier);
}

float DamageTypeDefinition::GetMultiplier(const mapped_const_string_ref& armorType) const {
  const auto found = Multipliers.find(armorType);
  // An armor type the file does not list takes damage unchanged.
  return found == Multipliers.end() ? 1.0f : found->second;
}

}  // namespace qrn
