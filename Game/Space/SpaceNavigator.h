#pragma once
// Sends the player's ship along routes: to a chosen node, or to the neighbour that lies in a pushed
// direction. Choosing the ship's own node interacts with it instead. It also flies the camera tour
// (the newest place first, the ship last) and moves the ship off and back in at territory changes.
#include <cstdint>
#include <functional>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class SpacePathFinder;
class SpaceStatusPort;
class SpaceWorld;
struct SpaceMapNode;
struct UserInput;

class SpaceNavigator
{
public:
    // The smallest cosine between a pushed direction and the edge it picks (about 72.5 degrees).
    static constexpr float kMinDirectionDot = 0.3f;
    // The tour waits this long after opening, and holds this long at each place.
    static constexpr float kTourWaitSeconds = 0.75f;
    static constexpr float kTourSpeed = 1500.0f;
    static constexpr float kTourSkipFactor = 5.0f;
    // How far the ship flies off its node while leaving a territory, in map units.
    static constexpr float kTransitionDistance = 750.0f;
    // A click picks a node this close, in map units.
    static constexpr float kClickDistance = 100.0f;
    // The ship straightens once this close to its anchor.
    static constexpr float kStraightenDistance = 30.0f;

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

    // Travel input: a click on a reachable node, "activate" on the ship's node, or a pushed
    // direction; the tour's skip keys while a tour runs. Nothing while the ship moves or the
    // territory changes. True when used.
    bool HandleInput(UserInput& input);
    // The transition offset of the ship, then the tour.
    void Update(float dt);
    void StartTourMove();
    // On to the next tour place once any conversation has ended, or the tour ends.
    void NextTourPoint();
    void CancelTour();
    // "skip" and the closing keys speed the current tour move up, then cut its hold short.
    bool HandleTourSkip(UserInput& input);
    // The eased share of a territory transition: 1 at the start of leaving, 0 at its end and at the
    // start of arriving, 1 again when arrived. 1 without a transition.
    static float TransitionEasing(int32_t state, float timer, float duration);

    SpacePathFinder& GetPathFinder() const { return *pathFinder_; }

    // Where a click ping is shown; may be null.
    SpaceStatusPort* status = nullptr;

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
