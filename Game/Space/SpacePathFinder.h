#pragma once
// Routes over the territory graph with the fewest edges. Unfinished main missions are dead ends:
// the ship may travel to them but not through them; quest-locked nodes are never entered. Run
// without a goal, the same search floods the graph and marks what is reachable.
#include <vector>

namespace qrn {

class SpaceMapController;
class SpaceWorld;
struct SpaceMapNode;

class SpacePathFinder
{
public:
    SpacePathFinder(SpaceMapController& controller, SpaceWorld& world);

    // The route from the goal back to the first step after the start, and its cost in edges; true
    // when the goal was reached. Without a goal it floods and returns false; without a start
    // nothing is searched.
    bool FindPath(SpaceMapNode* start, SpaceMapNode* goal, std::vector<SpaceMapNode*>& route, float& cost);
    // Marks the node reachable, recomputes its blocking, then floods from it; nothing without one.
    void MarkReachable(SpaceMapNode* node);
    // Gates stay as they are; a main mission blocks until its location is completed.
    void UpdateBlocking(SpaceMapNode& node) const;

    SpaceMapController& GetController() const { return *controller_; }

private:
    SpaceMapController* controller_;
    SpaceWorld* world_;
};

} // namespace qrn
