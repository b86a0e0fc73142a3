#pragma once
// A unit's movement state: the graph node it stands on and the path it walks. The movement code
// fills it; the world's tile queries read it.
#include <vector>

#include "Game/World/Graph.h"

namespace qrn {

struct Locomotion
{
    GraphNode* node = nullptr; // the node the unit stands on; null off the graph
    std::vector<GraphNode*> path;
    bool moving = false;

    bool HasPath() const { return !path.empty(); }
    bool IsMoving() const { return moving; }
};

} // namespace qrn
