/*
 * Evaluates a piecewise curve at x in two stages: EvaluateCurve clamps outside the key range,
 * finds the segment by binary search, and blends it either linearly or as a cubic Bezier. A Bezier
 * segment is parametric in both axes, so SolveBezierX first turns x into the parameter u, from
 * which y follows. Keys must be sorted by x.
 */
#include "Framework/Code/Common/Core/KeyCurve.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Parameter where the curve's x (controls c0..c3) meets x, by halving the curve.
float SolveBezierX(float c0, float c1, float c2, float c3, float x)
{
    // The ends return exact parameters without iterating.
    if (x - c0 < 1e-10f)
        return 0.0f;
    if (c3 - x < 1e-10f)
        return 1.0f;
    float lo = 0.0f, hi = 1.0f, u = 0.5f;
    for (int split = 0; split < 100; ++split) {
        // De Casteljau split at the middle: the left half has controls c0, a, d, m and the right
        // half m, e, c, c3.
        const float a = (c0 + c1) * 0.5f, b = (c1 + c2) * 0.5f, c = (c2 + c3) * 0.5f;
        const float d = (a + b) * 0.5f, e = (b + c) * 0.5f;
        const float m = (d + e) * 0.5f;
        u = (lo + hi) * 0.5f;
        if (std::fabs(m - x) < 0.0001f)
            break;
        if (x > m) {
            c0 = m, c1 = e, c2 = c;
            lo = u;
        } else {
            c1 = a, c2 = d, c3 = m;
            hi = u;
        }
    }
    return std::clamp(u, 0.0f, 1.0f);
}

} // namespace

float EvaluateCurve(const std::vector<CurveKey>& keys, float x)
{
    const int count = static_cast<int>(keys.size());
    if (count == 0)
        return 0.0f;
    if (count == 1 || x <= keys.front().x)
        return keys.front().y;
    if (x > keys.back().x)
        return keys.back().y;

    // The first key whose x is at least x.
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (x > keys[mid].x)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // The search can stop one key short. Keys at 0, 1, 2, 3 with x = 0.5 end at lo = 0, so i
    // becomes 1.
    int i = lo + (x > keys[lo].x ? 1 : 0);
    i = std::clamp(i, 1, count - 1);

    const CurveKey& a = keys[i - 1];
    const CurveKey& b = keys[i];
    if (a.kind == 0 && b.kind == 0) {
        const float span = b.x - a.x;
        return span > 0.0f ? a.y + (b.y - a.y) * (x - a.x) / span : a.y;
    }
    if ((a.kind != 0 && a.kind != 1) || (b.kind != 0 && b.kind != 1))
        return 0.0f;
    // In a mixed segment the linear key stands in as its own control point.
    const float p1x = a.kind == 1 ? a.outX : a.x, p1y = a.kind == 1 ? a.outY : a.y;
    const float p2x = b.kind == 1 ? b.inX : b.x, p2y = b.kind == 1 ? b.inY : b.y;
    const float u = SolveBezierX(a.x, p1x, p2x, b.x, x);
    const float v = 1.0f - u;
    return v * v * v * a.y + 3.0f * v * v * u * p1y + 3.0f * v * u * u * p2y + u * u * u * b.y;
}

} // namespace qrn
