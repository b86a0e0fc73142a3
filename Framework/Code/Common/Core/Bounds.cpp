/*
 * Grows a box by keeping the lower minimum and the higher maximum on each axis.
 */
#include "Framework/Code/Common/Core/Bounds.h"

#include <algorithm>
#include <limits>

namespace qrn {

fpBox fpBox::Empty()
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    return fpBox{inf, inf, -inf, -inf};
}

fpBox& ExtendBounds(fpBox& box, const fpVector2& point)
{
    // std::min and std::max return their first argument when a comparison fails, so a NaN
    // coordinate changes nothing.
    box.minX = std::min(box.minX, point.x);
    box.minY = std::min(box.minY, point.y);
    box.maxX = std::max(box.maxX, point.x);
    box.maxY = std::max(box.maxY, point.y);
    return box;
}

} // namespace qrn
