#pragma once
// A segment test and a box collection that share one pass over the broad phase, for a caller that
// needs both around the same place (a line of fire's door trace and its target's cover probe).
// Kept out of PhysicsWorld.h, which most of the game includes. Defined in PhysicsWorld.cpp.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct PhysicsWorld;

// PhysicsWorld::SegmentMeetsObjects of the segment and `mask`, and in the same pass
// PhysicsWorld::GetObjectBoundsInRect of `boundsMask` over `region`, appended to `bounds`; those
// are complete only when the answer is false.
bool SegmentMeetsObjectsCollectingBounds(const PhysicsWorld& physics, const fpVector2& start, const fpVector2& end,
                                         std::uint32_t mask, std::uint32_t boundsMask, const fpRect& region,
                                         std::vector<fpRect>& bounds);

} // namespace qrn
