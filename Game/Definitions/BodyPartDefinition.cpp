/*
 * Fills a body part from its XML element: what a hit does comes from attributes of the OnHit
 * child, while the critical-hit settings are child elements of their own.
 */
#include "Game/Definitions/BodyPartDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BodyPartDefinition)

void BodyPartDefinition::Read(pugi::xml_node element) {
  const pugi::xml_node onHit = element.child("OnHit");
  ReadAttributeFloat(onHit, "DamageModifier", DamageModifier);
  ReadAttributeName(onHit, "WorldTextDefinition", WorldTextDefinition);
  ReadAttributeName(onHit, "ApplyModifier", ApplyModifier);
  ReadAttributeFloat(onHit, "ApplyModifierChance", ApplyModifierChance);
  ReadChildFloat(element, "CritFactor", CritFactor);
  ReadChildBool(element, "CanCrit", CanCrit);
}

}  // namespace qrn
