/*
 * Fills a faction's name, icon, health bar, evac and conversation fields from its XML element.
 * Each value is found by a fixed child or attribute name and passed to a reader along with the
 * member that receives it.
 */
#include "Game/Definitions/FactionDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(FactionDefinition)

void FactionDefinition::Read(pugi::xml_node element) {
  ReadChildName(element, "LocalizedNameId", LocalizedNameId);
  ReadChildName(element, "Icon", Icon);
  ReadAttributeBool(element.child("Icon"), "Fade", IconFade);
  // A missing child gives a null pugixml node, and an attribute looked up on that is null too, so
  // the groups below need no presence check.
  const pugi::xml_node health = element.child("HealthTexture");
  ReadAttributeName(health, "Empty", HealthTextureEmpty);
  ReadAttributeName(health, "Filled", HealthTextureFilled);
  ReadChildColor4(element, "HealthTextColor", HealthTextColor);
  const pugi::xml_node evac = element.child("Evac");
  ReadAttributeName(evac, "Patchset", EvacPatchset);
  ReadAttributeName(evac, "Patch", EvacPatch);
  ReadAttributeName(evac, "Hull", EvacHull);
  const pugi::xml_node conversation = element.child("Conversation");
  ReadAttributeName(conversation, "Background", ConversationBackground);
  ReadAttributeName(conversation, "Pointer", ConversationPointer);
  ReadAttributeColor4(conversation, "TextColor", ConversationTextColor);
  ReadAttributeColor4(conversation, "NameColor", ConversationNameColor);
  ReadAttributeColor4(conversation, "ReadMoreColor", ConversationReadMoreColor);
}

}  // namespace qrn
