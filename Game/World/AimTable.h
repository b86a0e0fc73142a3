#pragma once
// A unit's aim poses: the muzzle offset and pose angle at nine calibrated aim angles, covering the
// full circle or the front half, and the pivot height the aim turns about.
#include <array>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Where the muzzle points at one calibrated aim angle: its offset from the unit and its direction.
struct AimSample
{
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
};

struct AimTable
{
    static constexpr std::size_t kKeyCount = 9;

    // The muzzle offset and pose angle at an aim angle, blended between the two nearest keys; a
    // half-circle table mirrors angles that point backwards.
    static AimSample Sample(const AimTable& table, float angle);

    float pivotHeight = 0.0f;
    bool fullCircle = false;
    std::array<AimSample, kKeyCount> keys{};
};

// Spherical blend of two vectors by f; linear when either is (nearly) zero or they are (nearly)
// parallel.
fpVector2 SlerpVector2(const fpVector2& a, const fpVector2& b, float f);

} // namespace qrn
