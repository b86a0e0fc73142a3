/*
 * Builds the matrices and camera records that a drawing pass uses. The Matrix4 helpers start from
 * the default identity and overwrite the few elements they need. The ViewProjection builders fill
 * projection and view and then multiply them into combined, so a later change to either matrix
 * leaves combined stale until it is multiplied again. The perspective builders all end in
 * SetPerspectiveForEye, which takes the aspect from the shared list of screen views.
 */
#include "Framework/Code/Common/Graphics/ViewProjection.h"

#include <cmath>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"

namespace qrn {

namespace {

// Half the distance between the eyes of a stereo pair, in view units, and the matching
// shift of the projection centre.
constexpr float kEyeViewShift = 0.06522999703884125f;
constexpr float kEyeProjectionShift = 0.13046899437904358f;

float VisibleAspect(int32_t viewIndex)
{
    const std::vector<ScreenView>& views = GetScreenViews();
    if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= views.size())
        return 0.0f;
    const fpRect& visible = views[viewIndex].visibleArea;
    return visible.height > 0.0f ? visible.width / visible.height : 0.0f;
}

} // namespace

const Matrix4& Matrix4::Identity()
{
    static const Matrix4 identity;
    return identity;
}

Matrix4 Matrix4::Translation(float x, float y, float z)
{
    Matrix4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Matrix4 Matrix4::Scaling(float x, float y, float z)
{
    Matrix4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Matrix4 Matrix4::RotationZ(float angle)
{
    Matrix4 r;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Matrix4 Matrix4::TransposeRotation(const Matrix4& matrix)
{
    Matrix4 r = matrix;
    // Reads from matrix and writes to r, so no element is overwritten before its mirror image has
    // been read. For a pure rotation the result is the inverse rotation.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[col * 4 + row] = matrix.m[row * 4 + col];
    return r;
}

bool Matrix4::IsIdentity() const
{
    return *this == Identity();
}

Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    // The product is gathered in a separate matrix, so neither operand changes under the loop.
    // Translation(10, 0, 0) * Scaling(2, 2, 2) takes x = 3 to 16: scaled to 6 first, then moved.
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

fpVector3 Matrix4::TransformPoint(const fpVector3& p) const
{
    return fpVector3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                     m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

void ViewProjection::SetOrthographic(const fpRect& rect, ViewProjection& out, const Matrix4& view, float nearZ,
                                     float farZ, bool yDown)
{
    // For the rectangle 0, 0, 800, 600 with yDown, t is 0 and b is 600, so y = 0 maps to +1 and y
    // = 600 to -1. Swapping t and b is all that yDown does. A rectangle without width or height
    // would divide by zero.
    const float l = rect.x;
    const float r = rect.x + rect.width;
    const float t = yDown ? rect.y : rect.y + rect.height;
    const float b = yDown ? rect.y + rect.height : rect.y;
    Matrix4 p;
    p.m[0] = 2.0f / (r - l);
    p.m[5] = 2.0f / (t - b);
    p.m[10] = 1.0f / (nearZ - farZ);
    p.m[12] = (r + l) / (l - r);
    p.m[13] = (t + b) / (b - t);
    p.m[14] = nearZ / (nearZ - farZ);
    out.projection = p;
    out.view = view;
    out.combined = out.projection * out.view;
    out.orthographic = true;
}

void ViewProjection::SetPerspectiveForEye(ViewProjection& out, int32_t viewIndex, int32_t eye, const Matrix4& view,
                                          float fovY, float nearZ, float farZ, float eyeSeparation)
{
    const float aspect = VisibleAspect(viewIndex);
    const float f = 1.0f / std::tan(fovY * 0.5f);
    Matrix4 p;
    for (float& v : p.m)
        v = 0.0f;
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = farZ / (nearZ - farZ);
    // Puts -z into w, so the later divide by w shrinks distant points. With elements 10 and 14, z
    // = -nearZ gives depth 0 and z = -farZ gives farZ / farZ = 1.
    p.m[11] = -1.0f;
    p.m[14] = nearZ * farZ / (nearZ - farZ);
    out.projection = p;
    out.view = view;
    // Eye 0 gets no shift, and eyes 1 and 2 get equal and opposite ones. Because w is -z, the
    // projection shift moves the whole picture by a constant amount on screen, against the view
    // shift, whose effect fades with distance.
    const float sign = eye == 1 ? 1.0f : eye == 2 ? -1.0f : 0.0f;
    out.view.m[12] += sign * kEyeViewShift * eyeSeparation;
    out.projection.m[8] += sign * kEyeProjectionShift * eyeSeparation;
    out.stereo = false;
    // Multiplied only after both eye shifts, or combined would lack them.
    out.combined = out.projection * out.view;
    out.orthographic = false;
}

void ViewProjection::SetPerspective(ViewProjection& out, const RenderContext& context, const Matrix4& view, float fovY,
                                    float nearZ, float farZ, float eyeSeparation)
{
    SetPerspectiveForEye(out, context.viewIndex, 0, view, fovY, nearZ, farZ, eyeSeparation);
}

void ViewProjection::SetPerspectiveHorizontal(ViewProjection& out, const RenderContext& context, const Matrix4& view,
                                              float fovX, float nearZ, float farZ, float eyeSeparation)
{
    const float aspect = VisibleAspect(context.viewIndex);
    // Half angles are related by tan(fovY / 2) = tan(fovX / 2) / aspect. A horizontal 90 degrees
    // at aspect 2 gives 2 * atan(0.5), about 53 degrees.
    const float fovY = 2.0f * std::atan(std::tan(fovX * 0.5f) / aspect);
    out.orthographic = false;
    SetPerspective(out, context, view, fovY, nearZ, farZ, eyeSeparation);
}

void ViewProjection::Copy(ViewProjection& destination, const ViewProjection& source)
{
    destination = source;
}

bool ViewProjection::operator==(const ViewProjection& o) const
{
    // Compares floats exactly, and leaves extra and stereo out of the comparison.
    return projection == o.projection && view == o.view && combined == o.combined && orthographic == o.orthographic;
}

} // namespace qrn
