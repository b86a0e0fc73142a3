#pragma once
// A character's drawn extent measured from its own position, for fitting it into a box.
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class RigidCharacter;

// (x, y, width, height) of everything the character draws, less its position.
fpRect GetCharacterBoundsLocal(const RigidCharacter& character);

} // namespace qrn
