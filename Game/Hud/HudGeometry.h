#pragma once
// Rectangle arithmetic the HUD pieces share for their hit areas.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// The smallest rectangle holding both.
fpRect UnionRects(const fpRect& a, const fpRect& b);
// Grown by margin on every side.
fpRect InflateRect(const fpRect& rect, float margin);
// The two overlap with some area (touching edges do not).
bool RectsOverlap(const fpRect& a, const fpRect& b);

} // namespace qrn
