#pragma once
// The battle's side of the camera controller: the look point and the user's hold live in the
// World's battle camera state, the scale and viewport in its Camera2D.
#include "Game/Presentation/Camera/CameraOwner.h"

namespace qrn {

class World;

class BattleCameraOwner final : public CameraOwner
{
public:
    explicit BattleCameraOwner(World& world) : world_(&world) {}

    fpVector2 GetLookPoint() const override;
    void SetLookPoint(const fpVector2& point) override;
    bool GetUserControl() const override;
    void SetUserControl(bool on) override;
    void SetUserPanning(bool on) override;
    float GetScale() const override;
    fpRect GetViewport() const override;
    void SetViewOffset(const fpVector2& offset) override;

private:
    World* world_;
};

} // namespace qrn
