#pragma once
// Rectangle arithmetic shared by culling, span building and the HUD's hit areas.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Strict: rectangles that only touch do not overlap.
bool RectsOverlap(const fpRect& a, const fpRect& b);
// The smallest rectangle holding both.
fpRect RectUnion(const fpRect& a, const fpRect& b);
// Grown by margin on every side.
fpRect InflateRect(const fpRect& rect, float margin);

} // namespace qrn
