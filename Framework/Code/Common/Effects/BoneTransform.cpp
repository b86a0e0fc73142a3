/*
 * Builds and combines bone transforms under a row-vector convention: a point multiplies the matrix
 * from the left, then the translation is added.
 */
#include "Framework/Code/Common/Effects/BoneTransform.h"

#include <cmath>

namespace qrn {

BoneTransform BoneTransform::Translation(const fpVector2& p)
{
    BoneTransform result;
    result.SetTranslation(p);
    return result;
}

// The result's z is dropped, though the input z still shifts x and y through the third row.
fpVector2 BoneTransform::Apply(float x, float y, float z) const
{
    return {m[0][0] * x + m[1][0] * y + m[2][0] * z + t[0], m[0][1] * x + m[1][1] * y + m[2][1] * z + t[1]};
}

BoneTransform RotationTransform(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    BoneTransform result;
    // A positive angle turns x toward y: a quarter turn takes (1, 0) to (0, 1).
    result.m[0][0] = c;
    result.m[0][1] = s;
    result.m[1][0] = -s;
    result.m[1][1] = c;
    return result;
}

// Applies a first, then b, so swapping the arguments changes the result.
BoneTransform ComposeTransform(const BoneTransform& a, const BoneTransform& b)
{
    BoneTransform result;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            result.m[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] + a.m[row][2] * b.m[2][col];
        }
    }
    // b's axes also turn and scale a's translation: (1, 0) under a quarter turn plus (5, 0) gives
    // (5, 1).
    for (int col = 0; col < 3; ++col) {
        result.t[col] = a.t[0] * b.m[0][col] + a.t[1] * b.m[1][col] + a.t[2] * b.m[2][col] + b.t[col];
    }
    return result;
}

BoneTransform PlacementTransform(const fpVector2& position, float rotation, const fpVector2& scale)
{
    BoneTransform scaling;
    scaling.m[0][0] = scale.x;
    scaling.m[1][1] = scale.y;
    BoneTransform result = ComposeTransform(scaling, RotationTransform(rotation));
    // Set last, so position is neither scaled nor rotated.
    result.SetTranslation(position);
    return result;
}

} // namespace qrn
