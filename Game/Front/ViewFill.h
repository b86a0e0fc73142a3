#pragma once
// Full-screen helpers of the game's states: the opaque fill of a view and the centre of the first
// view, both in design units.
#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct RenderContext;

inline constexpr PackedColor kOpaqueBlack{0, 0, 0, 255};
inline constexpr PackedColor kOpaqueWhite{255, 255, 255, 255};

// Fills the visible area of the context's view through its primitive batch and flushes it; nothing
// without a batch or for a view that does not exist.
void FillViewArea(const RenderContext& context, PackedColor color);
// The visible area of the view (empty when there is no such view).
fpRect ViewVisibleArea(int32_t viewIndex);
// The centre of the first view's visible area.
fpVector2 FirstViewCentre();

} // namespace qrn
