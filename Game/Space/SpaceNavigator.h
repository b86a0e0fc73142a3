#pragma once
// Sends the player's ship along routes: to a chosen node, or to the neighbour that lies in a pushed
// direction. Choosing the ship's own node interacts with it instead.
#include <functional>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class SpacePathFinder;
class SpaceWorld;
struct SpaceMapNode;

class SpaceNavigator
{
public:
    // The smallest cosine between a pushed direction and the edge it picks (about 72.5 degrees).
    static constexpr float kMinDirectionDot = 0.3f;

    using Interaction = std::function<void(SpaceMapNode&)>;

    SpaceNavigator(SpaceWorld& world, std::shared_ptr<SpacePathFinder> pathFinder, Interaction interact);

    // False when nothing happened: no node, no ship, or no route.
    bool TravelTo(SpaceMapNode* node);
    // Sets the ship moving along its route; with no route (or already moving) interacts instead.
    void StartTravel(SpaceMapNode& node);
    void ClearShipPath();
    // Among the current node's reachable neighbours (not blocking ones from a blocking node), the one
    // whose direction has the largest dot product with the push, at least kMinDirectionDot; on equal
    // values the later edge. Null when none.
    SpaceMapNode* FindNeighbourInDirection(const fpVector2& push) const;

    SpacePathFinder& GetPathFinder() const { return *pathFinder_; }

    // Used by the camera tour.
    float tourTimer = 0.0f;
    bool waitingForConversation = false;

private:
    void Interact(SpaceMapNode& node) const;

    SpaceWorld* world_;
    std::shared_ptr<SpacePathFinder> pathFinder_;
    Interaction interact_;
};

} // namespace qrn
