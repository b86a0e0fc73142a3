/*
 * Evaluates a keyed curve at x. Evaluate holds the end values outside the key range, interpolates
 * linearly between two plain keys and passes segments with handles to BezierValueAtX, which first
 * finds the curve parameter for x and then computes y from it.
 */
#include "Framework/Code/Common/Effects/ParticleCurve.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

constexpr float kBezierEndTolerance = 1e-10f;
constexpr float kBezierHitTolerance = 0.0001f;
constexpr int kBezierMaxRounds = 100;

fpVector2 KeyPoint(const CurvePoint& p)
{
    return {p.x, p.y};
}

} // namespace

std::size_t Curve::FindSegment(float x) const
{
    return FindKeySegment(points_, x, [](const CurvePoint& p) { return p.x; });
}

float Curve::Evaluate(float x) const
{
    const std::size_t n = points_.size();
    if (n == 0)
        return 0.0f;
    const CurvePoint& first = points_.front();
    // Written so that NaN takes the first key instead of reaching the search.
    if (n == 1 || !(x > first.x))
        return first.y;
    if (x > points_.back().x)
        return points_.back().y;
    const std::size_t i = FindSegment(x);
    const CurvePoint& p = points_[i - 1];
    const CurvePoint& q = points_[i];
    if (p.kind == CurvePointKind::Plain && q.kind == CurvePointKind::Plain) {
        const float span = q.x - p.x;
        // Keys (0, 10) and (2, 20) at x = 0.5 give f = 0.25 and 12.5. Two keys at the same x would
        // divide by zero, so the left value is used.
        const float f = span > 0.0f ? (x - p.x) / span : 0.0f;
        return p.y + (q.y - p.y) * f;
    }
    const bool known = (p.kind == CurvePointKind::Plain || p.kind == CurvePointKind::Handles) &&
                       (q.kind == CurvePointKind::Plain || q.kind == CurvePointKind::Handles);
    if (!known)
        return 0.0f;
    const fpVector2 p0 = KeyPoint(p);
    const fpVector2 p3 = KeyPoint(q);
    // A plain key has no handle, so its control point falls onto the key itself.
    const fpVector2 p1 = p.kind == CurvePointKind::Handles ? fpVector2{p.outX, p.outY} : p0;
    const fpVector2 p2 = q.kind == CurvePointKind::Handles ? fpVector2{q.inX, q.inY} : p3;
    return BezierValueAtX(p0, p1, p2, p3, x);
}

// Halves the curve until its midpoint is close enough to x. Choosing a half by comparing x with
// the midpoint relies on x not running backwards along the curve.
float BezierValueAtX(const fpVector2& p0, const fpVector2& p1, const fpVector2& p2, const fpVector2& p3, float x)
{
    float s = 0.0f;
    if (x - p0.x < kBezierEndTolerance) {
        s = 0.0f;
    } else if (p3.x - x < kBezierEndTolerance) {
        s = 1.0f;
    } else {
        float c0 = p0.x, c1 = p1.x, c2 = p2.x, c3 = p3.x;
        float lo = 0.0f, hi = 1.0f;
        bool hit = false;
        // The cap is needed for large x: near 10000 neighbouring floats are about 0.001 apart, so
        // the tolerance may never be met.
        for (int round = 0; round < kBezierMaxRounds; ++round) {
            const float l = (c2 + c3) * 0.5f;
            const float m = (c1 + c2) * 0.5f;
            const float right1 = (m + l) * 0.5f;
            const float left1 = (c0 + c1) * 0.5f;
            const float left2 = (left1 + m) * 0.5f;
            const float mid = (right1 + left2) * 0.5f;
            s = (lo + hi) * 0.5f;
            if (std::fabs(mid - x) < kBezierHitTolerance) {
                hit = true;
                break;
            }
            if (x > mid) {
                // Keeps the right half, whose control points are mid, right1, l and the old end;
                // lo follows so that s still refers to the whole curve.
                c0 = mid;
                c1 = right1;
                c2 = l;
                lo = s;
            } else {
                c1 = left1;
                c2 = left2;
                c3 = mid;
                hi = s;
            }
        }
        if (!hit)
            s = (lo + hi) * 0.5f;
    }
    s = std::clamp(s, 0.0f, 1.0f);
    const float r = 1.0f - s;
    return r * r * r * p0.y + 3.0f * r * r * s * p1.y + 3.0f * r * s * s * p2.y + s * s * s * p3.y;
}

} // namespace qrn
