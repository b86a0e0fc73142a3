/*
 * Builds the world-to-screen matrix, its inverse and the visible world rectangle, and keeps the
 * view inside given bounds. Clamping starts from the rectangle of the last update, so a changed
 * position, scale or viewport needs an update before it.
 */
#include "Framework/Code/Common/Graphics/Camera2D.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// The new centre on one axis: kept inside the bounds, or the middle of bounds that are not
// wider than the view.
float ClampedCentre(float visibleStart, float visibleSize, float boundsStart, float boundsSize)
{
    // A view of 100 starting at -20 has its centre at 30; bounds from 0 to 300 raise that to 50.
    const float half = visibleSize * 0.5f;
    const float centre = visibleStart + half;
    if (boundsSize > visibleSize)
        return std::min(boundsStart + boundsSize - half, std::max(boundsStart + half, centre));
    return boundsStart + boundsSize * 0.5f;
}

} // namespace

void Camera2D::UpdateTransform()
{
    view = fpMatrix4::MakeTranslation(fpVector3(-position.x, -position.y, 0.0f));
    fpMatrix4::PreMultiply(view, fpMatrix4::MakeScale(fpVector3(scale, scale, 1.0f)));
    fpMatrix4::PreMultiply(view, fpMatrix4::MakeTranslation(fpVector3(viewport.x + viewport.width * 0.5f,
                                                                      viewport.y + viewport.height * 0.5f, 0.0f)));
    // Snapping comes before the inverse, so that inverseView and visibleRect match the rounded
    // view.
    if (pixelSnap) {
        view.m[12] = Round(view.m[12]);
        view.m[13] = Round(view.m[13]);
    }
    inverseView = fpMatrix4::Inverse(view);

    const fpVector2 a = inverseView.TransformPoint(fpVector2(viewport.x, viewport.y));
    const fpVector2 b =
        inverseView.TransformPoint(fpVector2(viewport.x + viewport.width, viewport.y + viewport.height));
    // A negative scale swaps the two corners, hence the minimum and the absolute size.
    visibleRect = fpRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

void Camera2D::ClampToBounds(const fpRect& bounds)
{
    position = fpVector2(ClampedCentre(visibleRect.x, visibleRect.width, bounds.x, bounds.width),
                         ClampedCentre(visibleRect.y, visibleRect.height, bounds.y, bounds.height));
    UpdateTransform();
}

} // namespace qrn
