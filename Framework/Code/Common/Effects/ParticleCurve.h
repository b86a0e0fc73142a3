#pragma once
// The curves of particle settings: keys with optional Bezier handles, evaluated over normalised
// time or age.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

enum class CurvePointKind : std::int32_t
{
    Plain = 0,
    Handles = 1,
};

struct CurvePoint
{
    CurvePointKind kind = CurvePointKind::Plain;
    float x = 0.0f;
    float y = 0.0f;
    // Absolute curve coordinates of the control points before and after the key.
    float inX = 0.0f;
    float inY = 0.0f;
    float outX = 0.0f;
    float outY = 0.0f;
};

// Keys in file order (rising x); made once by the reader and shared by every copy of a definition.
class Curve
{
public:
    Curve() = default;
    explicit Curve(std::vector<CurvePoint> points) : points_(std::move(points)) {}

    // Straight lines between plain keys, Bezier segments where a key has handles; the end keys'
    // values outside them. An input not above the first key (NaN too) gives the first key.
    float Evaluate(float x) const;
    // The first key whose x is not below the input, by halving; 1..n-1 for inputs inside the keys.
    std::size_t FindSegment(float x) const;

    const std::vector<CurvePoint>& GetPoints() const { return points_; }

private:
    std::vector<CurvePoint> points_;
};

// Binary search over the keys' own rising times; shared with the colour keys.
template <class Key, class TimeOf>
std::size_t FindKeySegment(const std::vector<Key>& keys, float t, TimeOf time)
{
    std::size_t lo = 0;
    std::size_t hi = keys.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (t > time(keys[mid]))
            lo = mid + 1;
        else if (mid == 0)
            break;
        else
            hi = mid - 1;
    }
    return t > time(keys[lo]) ? lo + 1 : lo;
}

// The y of the cubic Bezier P0..P3 at the given x, the parameter found by halving the curve.
float BezierValueAtX(const fpVector2& p0, const fpVector2& p1, const fpVector2& p2, const fpVector2& p3, float x);

} // namespace qrn
