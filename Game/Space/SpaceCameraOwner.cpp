/*
 * Forwards the camera controller's reads and writes straight to the world's camera, viewport and
 * detached flag, keeping no copy, so a change made through the world shows on the next call.
 */
#include "Game/Space/SpaceCameraOwner.h"

#include "Game/Space/SpaceWorld.h"

namespace qrn {

fpVector2 SpaceCameraOwner::GetLookPoint() const
{
    return world_->camera.position;
}

void SpaceCameraOwner::SetLookPoint(const fpVector2& point)
{
    world_->camera.position = point;
    world_->camera.UpdateTransform();
}

bool SpaceCameraOwner::GetUserControl() const
{
    return world_->cameraDetached;
}

void SpaceCameraOwner::SetUserControl(bool on)
{
    world_->cameraDetached = on;
}

float SpaceCameraOwner::GetScale() const
{
    return world_->camera.scale;
}

fpRect SpaceCameraOwner::GetViewport() const
{
    return world_->viewport;
}

} // namespace qrn
