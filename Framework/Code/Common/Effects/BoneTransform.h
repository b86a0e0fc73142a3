#pragma once
// The pose record of one bone: a 3 x 3 rotation-scale part in rows, then the translation.
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct BoneTransform
{
    // Rows; a point p maps to (p.x * m[0] + p.y * m[1] + p.z * m[2]) + t.
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    float t[3] = {0.0f, 0.0f, 0.0f};

    static BoneTransform Translation(const fpVector2& p);
    fpVector2 GetTranslation() const { return {t[0], t[1]}; }
    void SetTranslation(const fpVector2& p)
    {
        t[0] = p.x;
        t[1] = p.y;
    }
    // The point (x, y, z) through the transform, dropping z.
    fpVector2 Apply(float x, float y, float z) const;
};
static_assert(sizeof(BoneTransform) == 48, "a bone transform is twelve floats");
// The name character files and the animation player use for the same twelve floats: x, y and z axis
// rows (m0-m8), then the translation (m9-m11).
using fpMatrix43 = BoneTransform;

// The rotation about the view axis: rows (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1).
BoneTransform RotationTransform(float angle);
// A and then B: 3 x 3 part A * B, translation tA * B + tB.
BoneTransform ComposeTransform(const BoneTransform& a, const BoneTransform& b);
// Scale (x, y), then rotation, then translation: how a character is placed in the world.
BoneTransform PlacementTransform(const fpVector2& position, float rotation, const fpVector2& scale);

} // namespace qrn
