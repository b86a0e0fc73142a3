/*
 * Reads a banner's look, channel, sound and lifetime from the child elements of its XML element,
 * one helper call per member.
 */
#include "Game/Definitions/BannerDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BannerDefinition)

void BannerDefinition::Read(pugi::xml_node element) {
  ReadChildString(element, "Sprite", Sprite);
  ReadChildString(element, "Channel", Channel);
  ReadChildString(element, "Sound", Sound);
  ReadChildString(element, "ParticleEffect", ParticleEffect);
  ReadChildFloat(element, "Life", Life);
}

}  // namespace qrn
