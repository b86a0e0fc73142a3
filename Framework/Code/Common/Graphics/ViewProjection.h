#pragma once

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Column-major 4x4 matrix, as OpenGL takes it.
struct Matrix4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static const Matrix4& Identity();
    bool IsIdentity() const;
    Matrix4 operator*(const Matrix4& other) const;
    bool operator==(const Matrix4& other) const;
};

// The screen projections' depth range: the near and far planes lie this many units
// before and behind the screen.
constexpr float kScreenDepthUnits = 1024.0f;

// Camera transform record; copied whole into and out of the batches.
struct ViewProjection
{
    Matrix4 projection;
    Matrix4 view;
    Matrix4 combined;

    // Orthographic projection of the rectangle; with flip the rectangle's top (y) is the
    // top of the screen.
    void SetOrthographic(const fpRect& rect, const Matrix4& viewMatrix, float nearZ, float farZ, bool flip);
    bool operator==(const ViewProjection& other) const;
};

} // namespace qrn
