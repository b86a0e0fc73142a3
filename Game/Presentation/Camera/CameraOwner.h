#pragma once
// What a camera controller moves: the battle's look point or the campaign map's camera. The
// controller reaches its owner only through this, so one controller serves both.
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class CameraOwner
{
public:
    virtual ~CameraOwner();

    virtual fpVector2 GetLookPoint() const = 0;
    // The map's owner also refreshes its camera's transform.
    virtual void SetLookPoint(const fpVector2& point) = 0;
    virtual bool GetUserControl() const = 0;
    virtual void SetUserControl(bool on) = 0;
    // The battle tells panning apart from holding the camera; the map has one flag, set through
    // SetUserControl, and ignores this.
    virtual void SetUserPanning(bool on) = 0;
    // Screen units per world unit; 1 without a camera.
    virtual float GetScale() const = 0;
    // The screen rectangle edge scrolling watches; zero without a camera.
    virtual fpRect GetViewport() const = 0;
    // A held drag's temporary offset; only the battle shows one.
    virtual void SetViewOffset(const fpVector2& offset) = 0;
};

} // namespace qrn
