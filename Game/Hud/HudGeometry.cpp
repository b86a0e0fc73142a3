/*
 * Computes joined, grown and overlapping rectangles without changing its arguments.
 */
#include "Game/Hud/HudGeometry.h"

#include <algorithm>

namespace qrn {

fpRect UnionRects(const fpRect& a, const fpRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    return fpRect(left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top);
}

fpRect InflateRect(const fpRect& rect, float margin)
{
    // With margin 5, x 10 and width 20 become 5 and 30; the width grows by both sides.
    return fpRect(rect.x - margin, rect.y - margin, rect.width + 2.0f * margin, rect.height + 2.0f * margin);
}

bool RectsOverlap(const fpRect& a, const fpRect& b)
{
    fpRect overlap = a;
    return overlap.Intersect(b);
}

} // namespace qrn
