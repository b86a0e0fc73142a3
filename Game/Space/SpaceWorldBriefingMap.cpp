#include "Game/Space/SpaceWorldBriefingMap.h"

#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceVisualizer.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

bool SpaceWorldBriefingMap::TourRunning() const
{
    return !world_->tourPoints.empty();
}

bool SpaceWorldBriefingMap::CameraDetached() const
{
    return world_->cameraDetached;
}

int32_t SpaceWorldBriefingMap::CameraMotion() const
{
    return world_->cameraMotion;
}

bool SpaceWorldBriefingMap::HoldInteraction() const
{
    return world_->holdInteraction;
}

bool SpaceWorldBriefingMap::IsBusy() const
{
    return world_->IsBusy();
}

bool SpaceWorldBriefingMap::ShipMoving() const
{
    return world_->playerShip != nullptr && world_->playerShip->moving;
}

fpVector2 SpaceWorldBriefingMap::ShipPosition() const
{
    return world_->playerShip != nullptr ? world_->playerShip->position : fpVector2();
}

const fpMatrix4& SpaceWorldBriefingMap::CameraView() const
{
    return world_->camera.view;
}

const fpMatrix4& SpaceWorldBriefingMap::CameraInverseView() const
{
    return world_->camera.inverseView;
}

fpVector2 SpaceWorldBriefingMap::NodeOnScreen(const SpaceMapNode& node) const
{
    if (visualizer_ != nullptr)
        return visualizer_->NodeOnView(node);
    return SpaceVisualizer::ProjectToView(world_->camera, node.position, SpaceVisualizer::kNodeDepth);
}

int32_t SpaceWorldBriefingMap::FindNodeAt(const fpVector2& point, float maxDistance) const
{
    const SpaceMapNode* node = world_->FindNodeAt(point, maxDistance);
    return node != nullptr ? node->id : -1;
}

} // namespace qrn
