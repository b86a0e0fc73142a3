#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"

#include "Framework/Code/Common/Effects/ParticleEffect.h"

namespace qrn {

HandledRigidCharacter::HandledRigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition)
    : RigidCharacter(std::move(definition))
{
    kind = kKind;
}

HandledRigidCharacter::~HandledRigidCharacter()
{
    // The effects go before the character they sit on.
    parts.clear();
}

} // namespace qrn
