/*
 * Describes an effect as a set of sound and placement settings plus a list of particles. Each
 * particle has a name, a drawing order and a set of flags, whose legal words are spelled out in
 * two macro lists. Those lists tie an enumerator to its number and its XML text, so the enum and
 * the parser share one source.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A row gives the enumerator, its number and the text used in the data; a new ordering needs all
// three.
#define QRN_PARTICLE_ORDERING_WORDS(X)                                                                                 \
    X(InFront, 0, "in_front")                                                                                          \
    X(BehindTiles, 1, "behind_tiles")                                                                                  \
    X(Behind, 2, "behind")
// Expands the list into the ParticleOrdering type, stored as int32_t.
QRN_VOCABULARY(ParticleOrdering, int32_t, QRN_PARTICLE_ORDERING_WORDS)

// Switches of a particle effect; each word is a bool attribute of its element.
#define QRN_EFFECT_PARTICLE_FLAG_WORDS(X)                                                                              \
    X(None, 0x00, nullptr)                                                                                             \
    X(IsLit, 0x01, "IsLit")                                                                                            \
    X(IsLight, 0x02, "IsLight")                                                                                        \
    X(HideOnDisable, 0x04, "HideOnDisable")                                                                            \
    X(ForceRestart, 0x08, "ForceRestart")                                                                              \
    X(IgnoreRotation, 0x10, "IgnoreRotation")                                                                          \
    X(DontMirror, 0x20, "DontMirror")                                                                                  \
    X(ScaleToParent, 0x40, "ScaleToParent")                                                                            \
    X(UseSmokeOverlay, 0x80, "UseSmokeOverlay")
QRN_FLAGS(EffectParticleFlags, uint8_t, QRN_EFFECT_PARTICLE_FLAG_WORDS)

// One particle effect of an effect definition.
struct EffectParticle
{
    mapped_const_string_ref Name;
    // InFront has the value 0 and is also the starting value.
    ParticleOrdering Ordering = ParticleOrdering::InFront;
    // Combines single bits, so IsLit with HideOnDisable is 0x01 | 0x04 = 0x05. The eight flags
    // fill the uint8_t, and a ninth would need a wider type.
    EffectParticleFlags Flags = EffectParticleFlags::None;
};

// A triggered effect placed in a battle world: particles and sounds.
class EffectDefinition : public DefinitionBase_AutoDecl<EffectDefinition>
{
public:
    mapped_const_string_ref SpawnSound;
    mapped_const_string_ref FilterGroup;
    // Volume and range below are read from the same ConstantSound element as this name.
    mapped_const_string_ref ConstantSound;
    float ConstantSoundVolume = 1.0f;
    float ConstantSoundRange = 1500.0f;
    bool IgnoreRotation = false;
    bool Center = false;
    bool RequireBone = false;
    // In document order, since Read appends while walking the elements.
    std::vector<EffectParticle> ParticleEffects;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(EffectDefinition);

} // namespace qrn
