#pragma once
// Maps a parameter to a packed colour by blending between keyed stops.

#include "Framework/Code/Common/Core/Color.h"

#include <cstdint>
#include <vector>

namespace qrn {

class ColorGradient
{
public:
    struct Stop
    {
        float key = 0.0f; // ascending; nothing sorts or checks them
        PackedColor color;
    };

    // Opaque white for no stops; flat outside the keys.
    static PackedColor Evaluate(const std::vector<Stop>& stops, float t);
    // Colour bytes times alpha / 255; alpha becomes alpha * k (low 8 bits),
    // so k = 1 keeps it and k = 0 clears it for additive blending.
    static void Premultiply(std::vector<Stop>& stops, std::uint8_t k);
};

} // namespace qrn
