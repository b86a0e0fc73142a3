/*
 * Shifts the character's full bounds by its position, so moving the character leaves the result
 * unchanged; the size is kept.
 */
#include "Game/Presentation/IngameEffects/CharacterBounds.h"

#include "Framework/Code/Common/Effects/RigidCharacter.h"

namespace qrn {

fpRect GetCharacterBoundsLocal(const RigidCharacter& character)
{
    fpRect bounds = character.GetBounds(RigidCharacter::kEverything);
    bounds.x -= character.position.x;
    bounds.y -= character.position.y;
    return bounds;
}

} // namespace qrn
