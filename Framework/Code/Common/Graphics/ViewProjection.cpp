#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

const Matrix4& Matrix4::Identity()
{
    static const Matrix4 identity;
    return identity;
}

bool Matrix4::IsIdentity() const
{
    return *this == Identity();
}

Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    return r;
}

bool Matrix4::operator==(const Matrix4& o) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

void ViewProjection::SetOrthographic(const fpRect& rect, const Matrix4& viewMatrix, float nearZ, float farZ, bool flip)
{
    const float left = rect.x;
    const float right = rect.x + rect.width;
    const float top = flip ? rect.y : rect.y + rect.height;
    const float bottom = flip ? rect.y + rect.height : rect.y;
    Matrix4 p;
    p.m[0] = 2.0f / (right - left);
    p.m[5] = 2.0f / (top - bottom);
    p.m[10] = -2.0f / (farZ - nearZ);
    p.m[12] = -(right + left) / (right - left);
    p.m[13] = -(top + bottom) / (top - bottom);
    p.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    projection = p;
    view = viewMatrix;
    combined = projection * view;
}

bool ViewProjection::operator==(const ViewProjection& o) const
{
    return projection == o.projection && view == o.view && combined == o.combined;
}

} // namespace qrn
