/*
 * Pins the matrix conventions that callers depend on: points are row vectors, and a product
 * applies its left factor first. ExpectNear compares points by component, allowing for the
 * rounding in rotations and inverses. The inverse is checked both as a matrix product and by
 * sending a point there and back.
 */
#include "Framework/Code/Common/Core/Matrix.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

void ExpectNear(const fpVector3& a, const fpVector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(Matrix4, RowVectorConventionAndProductOrder)
{
    const fpMatrix4 t = fpMatrix4::MakeTranslation({1, 0, 0});
    const fpMatrix4 s = fpMatrix4::MakeScale({2, 3, 4});
    // Translation sits in the last row, which starts at element 12.
    EXPECT_EQ(t.m[12], 1.0f);
    // The left factor applies first.
    ExpectNear((t * s).TransformPoint(fpVector3(1, 1, 1)), {4, 3, 4});
    // Scaling first gives x = 1 * 2 + 1 = 3; translating first gives (1 + 1) * 2 = 4.
    ExpectNear((s * t).TransformPoint(fpVector3(1, 1, 1)), {3, 3, 4});
    const fpVector2 p = (s * t).TransformPoint(fpVector2(1, 1));
    EXPECT_EQ(p, fpVector2(3, 3));

    ExpectNear(fpMatrix4::RotationX(kPi / 2).TransformPoint(fpVector3(0, 1, 0)), {0, 0, 1});
    ExpectNear(fpMatrix4::RotationY(kPi / 2).TransformPoint(fpVector3(0, 0, 1)), {1, 0, 0});
    ExpectNear(fpMatrix4::RotationZ(kPi / 2).TransformPoint(fpVector3(1, 0, 0)), {0, 1, 0});

    fpMatrix4 m = t;
    // The matrix passed first stays the left factor, so the scale applies after the translation.
    fpMatrix4::PreMultiply(m, s);
    EXPECT_EQ(m, t * s);
    EXPECT_EQ(fpMatrix4::Identity() * s, s);
}

TEST(Matrix4, InverseUndoesTheTransform)
{
    const fpMatrix4 m = fpMatrix4::RotationZ(0.7f) * fpMatrix4::MakeScale({2, 0.5f, 3}) *
                        fpMatrix4::MakeTranslation({5, -2, 1}) * fpMatrix4::RotationX(-0.3f);
    const fpMatrix4 inv = fpMatrix4::Inverse(m);
    const fpMatrix4 id = m * inv;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(id.At(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
    }
    const fpVector3 p(1, 2, 3);
    ExpectNear(inv.TransformPoint(m.TransformPoint(p)), p);
}

} // namespace
} // namespace qrn
