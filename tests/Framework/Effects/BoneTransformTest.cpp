/*
 * Checks by worked points that transforms compose left to right, act on row vectors, and place by
 * scaling before moving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Framework/Code/Common/Effects/BoneTransform.h"

namespace qrn {
namespace {

void ExpectPoint(const fpVector2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

TEST(BoneTransform, ComposeAppliesTheFirstThenTheSecond)
{
    const BoneTransform a = ComposeTransform(RotationTransform(std::numbers::pi_v<float> / 2.0f),
                                             BoneTransform::Translation({10.0f, 0.0f}));
    const BoneTransform b = PlacementTransform({0.0f, 5.0f}, 0.0f, {2.0f, 3.0f});
    const BoneTransform ab = ComposeTransform(a, b);
    const fpVector2 viaA = a.Apply(1.0f, 0.0f, 0.0f);
    ExpectPoint(viaA, 10.0f, 1.0f); // (1, 0) turns to (0, 1), then moves by 10
    // b doubles x and triples y before it moves by (0, 5): (10, 1) becomes (20, 3), then (20, 8).
    ExpectPoint(ab.Apply(1.0f, 0.0f, 0.0f), 20.0f, 8.0f);
    ExpectPoint(b.Apply(viaA.x, viaA.y, 0.0f), 20.0f, 8.0f);
}

TEST(BoneTransform, RotationRowsAndPlacementMirror)
{
    const BoneTransform r = RotationTransform(0.3f);
    EXPECT_FLOAT_EQ(r.m[0][0], std::cos(0.3f));
    EXPECT_FLOAT_EQ(r.m[0][1], std::sin(0.3f));
    // The rows are the images of the axes: x goes to (cos, sin) and y to (-sin, cos).
    EXPECT_FLOAT_EQ(r.m[1][0], -std::sin(0.3f));
    EXPECT_FLOAT_EQ(r.m[2][2], 1.0f);
    // A negative x scale mirrors before placing.
    ExpectPoint(PlacementTransform({100.0f, 50.0f}, 0.0f, {-1.0f, 1.0f}).Apply(4.0f, 2.0f, 0.0f), 96.0f, 52.0f);
}

} // namespace
} // namespace qrn
