#pragma once
// Anchors of a box inside a rectangle, in y-down screen coordinates (n is the top edge).

#include "Framework/Code/Common/Core/Geometry.h"

#include <cstdint>
#include <string>

namespace qrn {

enum class Alignment : std::int32_t {
    Centre = 0,
    N = 1,
    NE = 2,
    E = 3,
    SE = 4,
    S = 5,
    SW = 6,
    W = 7,
    NW = 8,
};

// "n", "ne", ... "nw", exact and case-sensitive; anything else is Centre.
Alignment ParseAlignment(const std::string& text);
// Top-left position of a box of the given size; (0, 0) for an unknown anchor.
fpVector2 AlignInRect(const fpRect& rect, const fpVector2& boxSize, Alignment alignment);

} // namespace qrn
