/*
 * Builds, combines, inverts and applies 4x4 matrices for row vectors. The factories start from the
 * identity that a default fpMatrix4 holds and overwrite only the elements they need. Products
 * chain from left to right, so the leftmost factor acts on a point first, and TransformPoint
 * applies the finished matrix.
 */
#include "Framework/Code/Common/Core/Matrix.h"

#include <cmath>

namespace qrn {

fpMatrix4 fpMatrix4::MakeScale(const fpVector3& v)
{
    fpMatrix4 r;
    r.m[0] = v.x;
    r.m[5] = v.y;
    r.m[10] = v.z;
    return r;
}

fpMatrix4 fpMatrix4::MakeTranslation(const fpVector3& v)
{
    fpMatrix4 r;
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

// Turns +Y towards +Z: at a = pi/2 the point (0, 1, 0) maps to about (0, 0, 1).
fpMatrix4 fpMatrix4::RotationX(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    fpMatrix4 r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

// Turns +Z towards +X, hence the minus sign in m[2] and not in m[8]: at a = pi/2 the point (0, 0,
// 1) maps to about (1, 0, 0).
fpMatrix4 fpMatrix4::RotationY(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    fpMatrix4 r;
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

// Turns +X towards +Y: at a = pi/2 the point (1, 0) maps to about (0, 1).
fpMatrix4 fpMatrix4::RotationZ(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    fpMatrix4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// Order matters: a scale by 2 times a translation by 1 in x sends x = 1 to 3, while the reverse
// product sends it to 4.
fpMatrix4 fpMatrix4::operator*(const fpMatrix4& b) const
{
    fpMatrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += At(row, k) * b.At(k, col);
            r.At(row, col) = sum;
        }
    }
    return r;
}

// Appends a, which then acts after everything already in m. The product is built in a separate
// matrix, so assigning it back to m never mixes old and new elements.
void fpMatrix4::PreMultiply(fpMatrix4& m, const fpMatrix4& a)
{
    m = m * a;
}

fpMatrix4 fpMatrix4::Inverse(const fpMatrix4& mat)
{
    const float* m = mat.m;
    float inv[16];
    // inv receives the cofactors already transposed, still unscaled by the determinant. For a
    // uniform scale by 2, inv[0] is 2 * 2 * 1 = 4 and the determinant is 8, which gives 0.5.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Expansion along the first row reuses the cofactors just computed; the transposition puts
    // them at 0, 4, 8 and 12. The input must be invertible, because every element is divided by
    // this value.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    fpMatrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

// Takes w as 1, so the translation applies in full. Column 3 is ignored and there is no
// perspective divide, so this suits affine matrices only.
fpVector3 fpMatrix4::TransformPoint(const fpVector3& p) const
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// Treats the point as lying at z = 0 and drops the resulting z.
fpVector2 fpMatrix4::TransformPoint(const fpVector2& p) const
{
    return {p.x * m[0] + p.y * m[4] + m[12], p.x * m[1] + p.y * m[5] + m[13]};
}

// Exact comparison without tolerance: two matrices that differ by rounding are unequal, and one
// that holds a NaN differs even from itself.
bool fpMatrix4::operator==(const fpMatrix4& o) const
{
    for (int i = 0; i < 16; ++i) {
        if (m[i] != o.m[i])
            return false;
    }
    return true;
}

} // namespace qrn
