/*
 * Reads a triggered effect from XML: its sounds and switches, then one EffectParticle for each
 * ParticleEffect child. ReadParticle builds each particle separately, folding its boolean
 * attributes into one flag byte through the kFlags table, and Read appends the result in document
 * order.
 */
#include "Game/Definitions/EffectDefinition.h"

#include <cstring>

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(EffectDefinition)

namespace {

struct FlagName {
  const char* attribute;
  uint8_t bit;
};

// Maps each attribute name to its bit. With IsLit and DontMirror set to true and the rest absent,
// Flags becomes 0x01 | 0x20 = 0x21. A new flag needs a row here as well as its constant.
constexpr FlagName kFlags[] = {
    {"IsLit", EffectParticle::IsLit},
    {"IsLight", EffectParticle::IsLight},
    {"HideOnDisable", EffectParticle::HideOnDisable},
    {"ForceRestart", EffectParticle::ForceRestart},
    {"IgnoreRotation", EffectParticle::IgnoreRotation},
    {"DontMirror", EffectParticle::DontMirror},
    {"ScaleToParent", EffectParticle::ScaleToParent},
    {"UseSmokeOverlay", EffectParticle::UseSmokeOverlay},
};

EffectParticle ReadParticle(const pugi::xml_node& element) {
  EffectParticle particle;
  particle.Name = mapped_const_string_ref::Intern(element.child_value());
  for (const FlagName& flag : kFlags) {
    const pugi::xml_attribute attribute = element.attribute(flag.attribute);
    // An absent attribute leaves the bit at the particle's default instead of forcing it to false.
    if (!attribute) continue;
    if (XmlReadAttributeBool(element, flag.attribute, false)) {
      particle.Flags |= flag.bit;
    } else {
      // The complement is computed as an int, so the cast cuts the mask back to eight bits: for
      // 0x04 it is 0xFB.
      particle.Flags &= static_cast<uint8_t>(~flag.bit);
    }
  }
  // A missing attribute reads as an empty string, which matches no word, so the default InFront
  // stays; so does an unknown word.
  const char* ordering = element.attribute("Ordering").value();
  if (std::strcmp(ordering, "in_front") == 0) {
    particle.Ordering = ParticleOrdering::InFront;
  } else if (std::strcmp(ordering, "behind") == 0) {
    particle.Ordering = ParticleOrdering::Behind;
  } else if (std::strcmp(ordering, "behind_tiles") == 0) {
    particle.Ordering = ParticleOrdering::BehindTiles;
  }
  return particle;
}

}  // namespace

void EffectDefinition::Read(pugi::xml_node element) {
  ReadChildName(element, "SpawnSound", SpawnSound);
  ReadChildName(element, "FilterGroup", FilterGroup);
  ReadChildBool(element, "IgnoreRotation", IgnoreRotation);
  ReadChildBool(element, "Center", Center);
  ReadChildBool(element, "RequireBone", RequireBone);
  const pugi::xml_node constantSound = element.child("ConstantSound");
  if (constantSound) {
    ConstantSound = mapped_const_string_ref::Intern(constantSound.child_value());
    ReadAttributeFloat(constantSound, "Volume", ConstantSoundVolume);
    ReadAttributeFloat(constantSound, "Range", ConstantSoundRange);
  }
  for (pugi::xml_node particle = element.child("ParticleEffect"); particle;
       particle = particle.next_sibling("ParticleEffect")) {
    ParticleEffects.push_back(ReadParticle(particle));
  }
}

}  // namespace qrn
