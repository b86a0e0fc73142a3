/*
 * Compares and combines rectangles, held as a corner and a size, by way of their edges.
 */
#include "Framework/Code/Common/Core/RectOps.h"

#include <algorithm>

namespace qrn {

bool RectsOverlap(const fpRect& a, const fpRect& b)
{
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

fpRect RectUnion(const fpRect& a, const fpRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    // Sizes are far edges less near ones: x spans 0 to 10 and 20 to 25 give width 25.
    return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

fpRect InflateRect(const fpRect& rect, float margin)
{
    return {rect.x - margin, rect.y - margin, rect.width + 2.0f * margin, rect.height + 2.0f * margin};
}

} // namespace qrn
