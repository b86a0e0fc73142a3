#pragma once
// The open space map as the briefing reads it.
#include "Game/Hud/Menus/BriefingMap.h"

namespace qrn {

class SpaceVisualizer;
class SpaceWorld;

class SpaceWorldBriefingMap final : public BriefingMap
{
public:
    explicit SpaceWorldBriefingMap(const SpaceWorld& world) : world_(&world) {}

    bool TourRunning() const override;
    bool CameraDetached() const override;
    int32_t CameraMotion() const override;
    bool HoldInteraction() const override;
    bool IsBusy() const override;
    bool ShipMoving() const override;
    fpVector2 ShipPosition() const override;
    const fpMatrix4& CameraView() const override;
    const fpMatrix4& CameraInverseView() const override;
    // Through the renderer's projection; without one, as a node sprite would be drawn.
    fpVector2 NodeOnScreen(const SpaceMapNode& node) const override;
    int32_t FindNodeAt(const fpVector2& point, float maxDistance) const override;

    // The renderer that draws the nodes; null while there is none. It outlives this map.
    void SetVisualizer(const SpaceVisualizer* visualizer) { visualizer_ = visualizer; }

private:
    const SpaceWorld* world_;
    const SpaceVisualizer* visualizer_ = nullptr;
};

} // namespace qrn
