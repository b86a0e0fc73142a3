#pragma once
// A unit's movement state: the graph node it stands on, the link it is on and the path it walks.
// The battle's locomotion member fills it; the world's tile queries read it.
#include <cstdint>

#include "Game/Navigation/MovePath.h"
#include "Game/World/Entity.h"
#include "Game/World/Graph.h"

namespace qrn {

struct Locomotion
{
    GraphNode* node = nullptr; // the node the unit stands on or last left; null off the graph
    GraphNode* previousNode = nullptr;
    // The link being walked: none without a source node or with an index below 0.
    LinkHandle link{nullptr, -1};
    float linkTime = 0.0f;     // seconds spent on the link
    float linkDuration = 0.0f; // seconds the whole link takes
    float fallHeight = 0.0f;   // rows above the node still to fall
    float fallSpeed = 0.0f;    // rows per second
    // Links from the goal back to the start: the next link is the last one.
    MovePath path;
    float waitTimer = 0.0f; // the unit stands still while it is above 0
    // The facing itself is the object's direction, which the character mirrors by.
    float facingTurn = 0.0f;
    // The entity the World registers for the node (a ladder for ladder cells).
    IDType<Entity> nodeEntityId;
    IDType<Entity> jetpackEffectId;
    IDType<Entity> ladderEffectId;
    bool moving = false;  // moved during the last update, or held on an air link
    bool arrived = false; // the last path point was reached; whoever refreshes clears it

    bool HasPath() const { return !path.links.empty(); }
    bool IsMoving() const { return moving; }
    // The current link; null when there is none.
    Link* GetLink() const { return link.index >= 0 ? link.Get() : nullptr; }
    bool IsOnLink() const { return GetLink() != nullptr; }
    // Leaves the link: no link, elapsed time and duration 0.
    void ClearLink()
    {
        link = {nullptr, -1};
        linkTime = 0.0f;
        linkDuration = 0.0f;
    }
};

} // namespace qrn
