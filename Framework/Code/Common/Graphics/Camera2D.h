#pragma once
// The view transform of a scene drawn in world units: where the camera looks, how far it is
// zoomed, and the screen rectangle the scene is drawn into.

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Matrix.h"

namespace qrn {

struct Camera2D
{
    // Rounds the view's translation to whole screen units.
    bool pixelSnap = false;
    // The zoom the camera's users steer towards; UpdateTransform does not read it.
    float zoom = 1.0f;
    // Screen units per world unit, applied by the view.
    float scale = 1.0f;
    // World point at the centre of the viewport.
    fpVector2 position;
    // World to screen and back; valid after the first UpdateTransform.
    fpMatrix4 view;
    fpMatrix4 inverseView;
    // Screen rectangle the scene is drawn into; the owner sets it before UpdateTransform.
    fpRect viewport;
    // World rectangle the viewport shows: smaller corner, non-negative size.
    fpRect visibleRect;
    // Set by the owner while its automatic camera motion drives the view.
    bool tracking = false;
    // Set once the current flight has taken its start point (the campaign map's camera).
    bool trackingStarted = false;

    // Rebuilds view, inverseView and visibleRect from scale, position, viewport and pixelSnap.
    void UpdateTransform();
    // Moves the position so the visible rectangle of the last UpdateTransform lies inside the
    // bounds (centred on them where they are not wider than the view), then updates.
    void ClampToBounds(const fpRect& bounds);
};

} // namespace qrn
