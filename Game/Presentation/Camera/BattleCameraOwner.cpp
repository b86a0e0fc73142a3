/*
 * Passes each call straight to the World and keeps no copy, so a getter sees whatever other code
 * last wrote there. Nothing is clamped or combined: panning does not imply control, so a caller
 * that wants both flags sets both.
 */
#include "Game/Presentation/Camera/BattleCameraOwner.h"

#include "Game/World/World.h"

namespace qrn {

fpVector2 BattleCameraOwner::GetLookPoint() const
{
    return world_->cameraState.lookPoint;
}

void BattleCameraOwner::SetLookPoint(const fpVector2& point)
{
    world_->cameraState.lookPoint = point;
}

bool BattleCameraOwner::GetUserControl() const
{
    return world_->cameraState.userControl;
}

void BattleCameraOwner::SetUserControl(bool on)
{
    world_->cameraState.userControl = on;
}

void BattleCameraOwner::SetUserPanning(bool on)
{
    world_->cameraState.userPanning = on;
}

float BattleCameraOwner::GetScale() const
{
    return world_->camera.scale;
}

fpRect BattleCameraOwner::GetViewport() const
{
    return world_->camera.viewport;
}

void BattleCameraOwner::SetViewOffset(const fpVector2& offset)
{
    world_->cameraState.viewOffset = offset;
}

} // namespace qrn
