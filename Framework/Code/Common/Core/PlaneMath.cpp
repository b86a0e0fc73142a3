#include "Framework/Code/Common/Core/PlaneMath.h"

#include <cmath>

namespace qrn {

float WrapAngleSigned(float angle)
{
    float r = std::fmod(angle + kPi, kTwoPi);
    if (r < 0.0f)
        r += kTwoPi;
    r -= kPi;
    // Rounding can land exactly on the upper end, which belongs to the lower one.
    return r >= kPi ? r - kTwoPi : r;
}

fpVector2 ClosestPointOnSegment(const fpVector2& a, const fpVector2& b, const fpVector2& p)
{
    const fpVector2 ab = b - a;
    const float len2 = ab.LengthSquared();
    if (len2 == 0.0f)
        return a;
    const float s = (p - a).Dot(ab) / len2;
    return s <= 0.0f ? a : (s >= 1.0f ? b : a + ab * s);
}

} // namespace qrn
