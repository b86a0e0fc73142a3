#pragma once
// Angle and segment helpers for code that turns bones and tests outlines.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Into [-pi, pi).
float WrapAngleSigned(float angle);
// The point of the segment a-b nearest to p; a when the segment has no length.
fpVector2 ClosestPointOnSegment(const fpVector2& a, const fpVector2& b, const fpVector2& p);
// a.x * b.y - a.y * b.x: positive when b lies counter-clockwise of a (y up).
inline float Cross(const fpVector2& a, const fpVector2& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace qrn
