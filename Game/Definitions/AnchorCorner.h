#pragma once
#include <cstdint>

namespace qrn {

// Corner of a space-map label.
enum class AnchorCorner : int32_t { BottomRight = 0, BottomLeft = 1, TopRight = 2, TopLeft = 3 };

// "BottomLeft", "TopLeft", "TopRight" (whole, with case); anything else BottomRight.
AnchorCorner ParseAnchorCorner(const char* text);

}  // namespace qrn
