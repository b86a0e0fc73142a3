/*
 * Turns an aim angle into a muzzle offset and pose angle by blending two neighbouring keys of a
 * calibrated table. The angle becomes a position t from 0 to 1 along the keys, offsets are blended
 * by rotation and pose angles linearly. A half-circle table folds backward angles to the front
 * first and mirrors the result afterwards.
 */
#include "Game/World/AimTable.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/PlaneMath.h"

namespace qrn {

namespace {

constexpr float kSlerpEpsilon = 1e-5f;

} // namespace

fpVector2 SlerpVector2(const fpVector2& a, const fpVector2& b, float f)
{
    const float lengths = std::sqrt(a.x * a.x + a.y * a.y) * std::sqrt(b.x * b.x + b.y * b.y);
    const float sine = lengths > 0.0f ? (a.x * b.y - a.y * b.x) / lengths : 0.0f;
    // Opposite vectors also take this path, since the weights below divide by a sine near 0.
    if (lengths < kSlerpEpsilon || std::fabs(sine) < kSlerpEpsilon)
        return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    const float cosine = std::clamp((a.x * b.x + a.y * b.y) / lengths, -1.0f, 1.0f);
    const float theta = std::acos(cosine);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - f) * theta) / s;
    const float wb = std::sin(f * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb};
}

AimSample AimTable::Sample(const AimTable& table, float angle)
{
    float t = 0.0f;
    bool mirrored = false;
    if (table.fullCircle) {
        t = std::clamp(WrapAngle(angle) / (2.0f * kPi), 0.0f, 1.0f);
    } else {
        float w = WrapAngleSigned(angle);
        if (std::fabs(w) > kPi / 2.0f) {
            mirrored = true;
            w = WrapAngleSigned(-w - kPi);
        }
        // The half circle runs downward: pi/2 is key 0, 0 is key 4 and -pi/2 is key 8.
        t = std::clamp(1.0f - (w + kPi / 2.0f) / kPi, 0.0f, 1.0f);
    }
    const float last = static_cast<float>(kKeyCount - 1);
    const auto i = static_cast<std::size_t>(std::clamp(std::floor(last * t), 0.0f, last));
    const std::size_t j = std::min(i + 1, kKeyCount - 1);
    // For t = 0.3, i is 2 and f is (0.3 - 0.25) * 8 = 0.4; at t = 1 both keys are the last and f
    // is 0.
    const float f = (t - static_cast<float>(i) / last) * last;
    const AimSample& from = table.keys[i];
    const AimSample& to = table.keys[j];
    const fpVector2 offset = SlerpVector2({from.x, from.y}, {to.x, to.y}, f);
    AimSample result{offset.x, offset.y, from.angle + (to.angle - from.angle) * f};
    if (mirrored) {
        result.x = -result.x;
        result.angle = WrapAngleSigned(-WrapAngleSigned(result.angle) - kPi);
    }
    return result;
}

} // namespace qrn
