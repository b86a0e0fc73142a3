/*
 * Reads a tip and the conditions attached to it, leaving a member as it was when its element or
 * attribute is absent.
 */
#include "Game/Definitions/TipDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TipDefinition)

void TipDefinition::Read(pugi::xml_node element) {
  ReadChildString(element, "Name", TipName);
  ReadChildInt(element, "Priority", Priority);
  const pugi::xml_node available = element.child("Available");
  // On a missing element the attribute is null too, so this one test covers both cases.
  if (available.attribute("StartEncounter")) StartEncounter = available.attribute("StartEncounter").value();
  const pugi::xml_node requirement = element.child("RequiresCharacter");
  if (requirement.attribute("Name")) RequiredCharacter = requirement.attribute("Name").value();
  ReadAttributeInt(requirement, "MinLevel", RequiredLevel);
  ReadChildBool(element, "Disabled", Disabled);
}

}  // namespace qrn
