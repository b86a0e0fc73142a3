/*
 * Fills an effect definition from its XML element through two field tables, one for the effect
 * itself and one for its particles. Read applies the first table once, then the second to each
 * ParticleEffect child in document order.
 */
#include "Game/Definitions/Base/EffectDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(EffectDefinition)

namespace {

const FieldRow<EffectParticle> kParticleFields[] = {
    Field<&EffectParticle::Name>(nullptr),
    FlagAttributes<&EffectParticle::Flags>(),
    Field<&EffectParticle::Ordering>(nullptr, "Ordering").KeepUnknown(),
};

// ConstantSound feeds three fields: the sound itself, its Volume and its Range.
const FieldRow<EffectDefinition> kFields[] = {
    Field<&EffectDefinition::SpawnSound>("SpawnSound"),
    Field<&EffectDefinition::FilterGroup>("FilterGroup"),
    Field<&EffectDefinition::IgnoreRotation>("IgnoreRotation"),
    Field<&EffectDefinition::Center>("Center"),
    Field<&EffectDefinition::RequireBone>("RequireBone"),
    Field<&EffectDefinition::ConstantSound>("ConstantSound"),
    Field<&EffectDefinition::ConstantSoundVolume>("ConstantSound", "Volume"),
    Field<&EffectDefinition::ConstantSoundRange>("ConstantSound", "Range"),
};

} // namespace

void EffectDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    for (pugi::xml_node particle = element.child("ParticleEffect"); particle;
         particle = particle.next_sibling("ParticleEffect")) {
        // Appends without clearing, so particles already in the list stay in front of the new
        // ones.
        ReadFields(particle, ParticleEffects.emplace_back(), kParticleFields);
    }
}

} // namespace qrn
