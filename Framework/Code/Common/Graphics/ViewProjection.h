#pragma once

#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct RenderContext;

// Column-major 4x4 matrix, as OpenGL takes it; the translation is in elements 12 to 14.
// A * B applies B first.
struct Matrix4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static const Matrix4& Identity();
    static Matrix4 Translation(float x, float y, float z);
    static Matrix4 Scaling(float x, float y, float z);
    // Rotation about z by the angle in radians.
    static Matrix4 RotationZ(float angle);
    // The upper-left 3x3 block mirrored about its diagonal; translation and bottom row kept.
    static Matrix4 TransposeRotation(const Matrix4& matrix);

    bool IsIdentity() const;
    Matrix4 operator*(const Matrix4& other) const;
    bool operator==(const Matrix4& other) const;
    // The point (x, y, z, 1) transformed; w is dropped.
    fpVector3 TransformPoint(const fpVector3& point) const;
};

// The screen projections' depth range: the near and far planes lie this many units
// before and behind the screen.
constexpr float kScreenDepthUnits = 1024.0f;

// Camera record of one drawing pass. Depth runs from 0 at the near plane to 1 at the
// far one; the camera looks along -z.
struct ViewProjection
{
    Matrix4 projection;
    Matrix4 view;
    Matrix4 combined;
    // Carried along by copies; no builder fills or reads them.
    Matrix4 extra[3];
    bool orthographic = false;
    bool stereo = false;

    // Orthographic projection of the rectangle; with yDown the rectangle's top (y) is the
    // top of the screen.
    static void SetOrthographic(const fpRect& rect, ViewProjection& out, const Matrix4& view, float nearZ, float farZ,
                                bool yDown);
    // Perspective from a vertical field of view (radians); the aspect comes from the visible
    // area of the context's view. The context carries no eye number: single-eye views.
    static void SetPerspective(ViewProjection& out, const RenderContext& context, const Matrix4& view, float fovY,
                               float nearZ, float farZ, float eyeSeparation);
    static void SetPerspectiveHorizontal(ViewProjection& out, const RenderContext& context, const Matrix4& view,
                                         float fovX, float nearZ, float farZ, float eyeSeparation);
    // The same with an explicit eye: 0 none, 1 and 2 the eyes of a stereo pair.
    static void SetPerspectiveForEye(ViewProjection& out, int32_t viewIndex, int32_t eye, const Matrix4& view,
                                     float fovY, float nearZ, float farZ, float eyeSeparation);
    static void Copy(ViewProjection& destination, const ViewProjection& source);

    bool operator==(const ViewProjection& other) const;
};

} // namespace qrn
