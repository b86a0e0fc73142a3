#pragma once
// What the map briefing reads of the open space map, which lives in a library above the menus:
// the camera and its state, the ship, the node under a point. The map implements it.
#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Matrix.h"

namespace qrn {

struct SpaceMapNode;

class BriefingMap
{
public:
    virtual ~BriefingMap();

    // A camera tour is under way.
    virtual bool TourRunning() const = 0;
    virtual bool CameraDetached() const = 0;
    // 0 still, 1 panning with momentum, 2 dragged.
    virtual int32_t CameraMotion() const = 0;
    virtual bool HoldInteraction() const = 0;
    // A camera move runs or a conversation is on.
    virtual bool IsBusy() const = 0;
    // False without a player ship.
    virtual bool ShipMoving() const = 0;
    virtual fpVector2 ShipPosition() const = 0;
    // Map units to screen units on the map plane, and back.
    virtual const fpMatrix4& CameraView() const = 0;
    virtual const fpMatrix4& CameraInverseView() const = 0;
    // Where the node is drawn on the screen, which the map's perspective may move off the plane.
    virtual fpVector2 NodeOnScreen(const SpaceMapNode& node) const = 0;
    // The id of the nearest node within the distance of a map point; -1 for none.
    virtual int32_t FindNodeAt(const fpVector2& point, float maxDistance) const = 0;
};

} // namespace qrn
