#include "Game/Space/SpaceNavigator.h"

#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpacePathFinder.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

SpaceNavigator::SpaceNavigator(SpaceWorld& world, std::shared_ptr<SpacePathFinder> pathFinder, Interaction interact)
    : world_(&world), pathFinder_(std::move(pathFinder)), interact_(std::move(interact))
{}

void SpaceNavigator::Interact(SpaceMapNode& node) const
{
    if (interact_)
        interact_(node);
}

bool SpaceNavigator::TravelTo(SpaceMapNode* node)
{
    SpaceActor* ship = world_->playerShip;
    if (node == nullptr || ship == nullptr)
        return false;
    Persistent& campaign = *world_->session->persistent;
    if (node->id == campaign.CurrentNode) {
        Interact(*node);
        return true;
    }
    std::vector<SpaceMapNode*> route;
    if (node != ship->legStart) {
        float cost = 0.0f;
        if (!pathFinder_->FindPath(ship->legStart, node, route, cost))
            return false;
    }
    ship->moving = false;
    ship->path = std::move(route);
    campaign.CurrentNode = node->id;
    world_->cameraDetached = false;
    world_->session->soundRequests.push_back(
        SoundRequest{mapped_const_string_ref::Intern("ship_move"), 0.0f, 0.0f, 1.0f, 1.0f, true});
    StartTravel(*node);
    return true;
}

void SpaceNavigator::StartTravel(SpaceMapNode& node)
{
    SpaceActor* ship = world_->playerShip;
    if (ship == nullptr)
        return;
    if (ship->path.empty() || ship->moving) {
        Interact(node);
        return;
    }
    ship->moving = true;
    world_->holdInteraction = false;
}

void SpaceNavigator::ClearShipPath()
{
    if (world_->playerShip != nullptr)
        world_->playerShip->path.clear();
    world_->cameraDetached = false;
}

SpaceMapNode* SpaceNavigator::FindNeighbourInDirection(const fpVector2& push) const
{
    SpaceMapState& map = world_->session->spaceMap;
    const SpaceMapNode* current = map.FindNodeById(world_->session->persistent->CurrentNode);
    if (current == nullptr || push.IsZero())
        return nullptr;
    SpaceMapNode* best = nullptr;
    float bestDot = kMinDirectionDot;
    for (const SpaceMapEdge& edge : map.GetEdges()) {
        if (edge.first != current->id && edge.second != current->id)
            continue;
        SpaceMapNode* neighbour = map.FindNodeById(edge.first == current->id ? edge.second : edge.first);
        if (neighbour == nullptr || neighbour == current || !neighbour->reachable)
            continue;
        if (current->blocking && neighbour->blocking)
            continue;
        const float dot = fpVector2::Direction(current->position, neighbour->position).Dot(push);
        if (dot >= bestDot) {
            bestDot = dot;
            best = neighbour;
        }
    }
    return best;
}

} // namespace qrn
