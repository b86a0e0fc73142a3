#pragma once
// Curves of linear and cubic Bezier segments between keys in increasing x.

#include <cstdint>
#include <vector>

namespace qrn {

struct CurveKey
{
    std::int32_t kind = 0; // 0 linear, 1 Bezier
    float x = 0.0f;
    float y = 0.0f;
    float inX = 0.0f, inY = 0.0f;   // handle towards the previous key
    float outX = 0.0f, outY = 0.0f; // handle towards the next key
};

// Flat before the first and after the last key; 0 for no key.
float EvaluateCurve(const std::vector<CurveKey>& keys, float x);

} // namespace qrn
