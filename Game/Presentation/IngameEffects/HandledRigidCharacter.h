#pragma once
// A rigid character made by the in-game effects: it carries the particle effects that the
// properties of its empties name, each placed on its empty.
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Effects/RigidCharacter.h"

namespace qrn {

class ParticleEffect;
struct EffectParticle;

class HandledRigidCharacter : public RigidCharacter
{
public:
    // The kind tag that tells a handled character from a plain one.
    static constexpr std::uint32_t kKind = 0x6a58cfb5u;

    struct Part
    {
        std::shared_ptr<ParticleEffect> effect;
        // Into the definition's empties.
        std::int32_t empty = 0;
        // The effect definition's entry that made it; definitions outlive characters.
        const EffectParticle* entry = nullptr;
    };

    explicit HandledRigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition);
    ~HandledRigidCharacter() override;

    std::vector<Part> parts;
    // A part's entry is a light.
    bool hasLight = false;
};

} // namespace qrn
