/*
 * Rounds lengths, and points coordinate by coordinate, to multiples of a grid scale: 7 at scale 2
 * becomes 8.
 */
#include "Framework/Code/Common/Graphics/PixelGrid.h"

#include <cmath>

namespace qrn {

float SnapLength(float length, float gridScale)
{
    if (gridScale == 0.0f)
        return length;
    return std::round(length / gridScale) * gridScale;
}

fpVector2 SnapToPixel(const fpVector2& point, float gridScale)
{
    return fpVector2(SnapLength(point.x, gridScale), SnapLength(point.y, gridScale));
}

} // namespace qrn
