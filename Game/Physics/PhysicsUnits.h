#pragma once
// World units to Box2D metres, as the float Box2D takes.
#include "Game/World/Entity.h"

namespace qrn {

inline float ToMetres(float units)
{
    return static_cast<float>(UnitsToMetres(units));
}

} // namespace qrn
