#pragma once
// The map's side of the camera controller: the look point is the map camera's position, and the
// player's hold on the view is the world's detached flag (the camera stops following the ship).
#include "Game/Presentation/Camera/CameraOwner.h"

namespace qrn {

class SpaceWorld;

class SpaceCameraOwner final : public CameraOwner
{
public:
    explicit SpaceCameraOwner(SpaceWorld& world) : world_(&world) {}

    fpVector2 GetLookPoint() const override;
    void SetLookPoint(const fpVector2& point) override;
    bool GetUserControl() const override;
    void SetUserControl(bool on) override;
    void SetUserPanning(bool on) override { (void)on; }
    float GetScale() const override;
    fpRect GetViewport() const override;
    void SetViewOffset(const fpVector2& offset) override { (void)offset; }

private:
    SpaceWorld* world_;
};

} // namespace qrn
