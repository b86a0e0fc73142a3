#pragma once
// 4x4 float matrix used with row vectors: a point p maps to p x M, the
// translation sits in elements 12, 13 and 14, and A x B applies A first.
// This is the layout the shaders receive.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct fpMatrix4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static fpMatrix4 Identity() { return fpMatrix4(); }
    // diag(v.x, v.y, v.z, 1)
    static fpMatrix4 MakeScale(const fpVector3& v);
    static fpMatrix4 MakeTranslation(const fpVector3& v);
    // Rows (1, 0, 0, 0), (0, cos, sin, 0), (0, -sin, cos, 0), (0, 0, 0, 1).
    static fpMatrix4 RotationX(float angle);
    static fpMatrix4 RotationY(float angle);
    static fpMatrix4 RotationZ(float angle);
    // M becomes the product with element (r, c) = sum over k of M[r][k] * A[k][c].
    static void PreMultiply(fpMatrix4& m, const fpMatrix4& a);
    // General inverse by cofactors; the determinant is not tested.
    static fpMatrix4 Inverse(const fpMatrix4& m);

    float& At(int row, int column) { return m[row * 4 + column]; }
    float At(int row, int column) const { return m[row * 4 + column]; }

    fpVector3 TransformPoint(const fpVector3& p) const;
    fpVector2 TransformPoint(const fpVector2& p) const;

    fpMatrix4 operator*(const fpMatrix4& b) const;
    bool operator==(const fpMatrix4& o) const;
    bool operator!=(const fpMatrix4& o) const { return !(*this == o); }
};

} // namespace qrn
