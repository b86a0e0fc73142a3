/*
 * Describes a battle effect as data: its sounds, placement switches and a list of particles. Each
 * particle packs its switches into one byte of bits, and the definition is reached through the
 * table declared at the end.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// The numeric order differs from the order in which the reader tests the words, so convert by
// name, not by position.
enum class ParticleOrdering : int32_t { InFront = 0, BehindTiles = 1, Behind = 2 };

// One particle effect of an effect definition.
struct EffectParticle {
  // Bits of Flags.
  static constexpr uint8_t IsLit = 0x01;
  static constexpr uint8_t IsLight = 0x02;
  static constexpr uint8_t HideOnDisable = 0x04;
  static constexpr uint8_t ForceRestart = 0x08;
  static constexpr uint8_t IgnoreRotation = 0x10;
  static constexpr uint8_t DontMirror = 0x20;
  static constexpr uint8_t ScaleToParent = 0x40;
  static constexpr uint8_t UseSmokeOverlay = 0x80;

  mapped_const_string_ref Name;
  ParticleOrdering Ordering = ParticleOrdering::InFront;
  // The eight bits above fill this byte; a ninth flag needs a wider type here and in the reader's
  // casts.
  uint8_t Flags = 0;
};

// A triggered effect placed in a battle world: particles and sounds.
class EffectDefinition : public DefinitionBase_AutoDecl<EffectDefinition> {
 public:
  mapped_const_string_ref SpawnSound;
  mapped_const_string_ref FilterGroup;
  mapped_const_string_ref ConstantSound;
  float ConstantSoundVolume = 1.0f;
  float ConstantSoundRange = 1500.0f;
  bool IgnoreRotation = false;
  bool Center = false;
  bool RequireBone = false;
  std::vector<EffectParticle> ParticleEffects;

  void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(EffectDefinition);

}  // namespace qrn
