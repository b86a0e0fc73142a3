// Units put onto the graph: placed at a position (falling to the floor below when they float) or
// snapped to the first standable node below a point.
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Ladder.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// A node to look past: no kind, solid or air.
bool IsVoid(const GraphNode& node)
{
    return node.flags == 0 || (node.flags & (GraphNode::kSolid | GraphNode::kAir)) != 0;
}

} // namespace

void LocomotionSimulator::PlaceActor(Actor& unit, const fpVector2& position)
{
    unit.SetPosition(position);
    Locomotion& locomotion = unit.locomotion;
    locomotion.ClearLink();
    // Put down at rest: a fall starts afresh from here.
    locomotion.fallHeight = 0.0f;
    locomotion.fallSpeed = 0.0f;
    GraphNode* node = tileMaps_->GetEntityNode(unit);
    if (node != nullptr && IsVoid(*node)) {
        GraphNode* above = tileMaps_->GetNode({node->tileX, node->tileY - 1});
        if (above != nullptr && above->IsStandable())
            node = above;
    }
    if (!unit.GetActorDefinition().IsFlying) {
        // Without a node under the unit, the floor below is taken as well: a unit that floats
        // falls to it.
        const iVector2 cell = unit.GetTilePosition();
        GraphNode* floor = FindFloorBelow(unit, cell);
        if (floor != nullptr && floor != node && (node == nullptr || !node->IsStandable())) {
            node = floor;
            locomotion.fallHeight = static_cast<float>(floor->tileY - cell.y);
        }
    }
    if (node != nullptr)
        locomotion.node = node;
    UpdateNodeEntity(unit);
    rangeDirty_ = true;
}

GraphNode* LocomotionSimulator::FindFloorBelow(const Actor& unit, const iVector2& cell)
{
    if (GraphNode* floor = tileMaps_->FindFloorNodeBelow(cell, -1))
        return floor;
    // Outside the ship no map answers for the cell; the unit's own map may still have floor below it.
    auto* map = dynamic_cast<TileMap*>(world_->registry.Find(unit.ownerMapId));
    return map != nullptr ? const_cast<GraphNode*>(map->FindFloorNodeBelow(cell, -1)) : nullptr;
}

bool LocomotionSimulator::SnapActorToStandableNode(Actor& unit)
{
    return SnapToStandableNode(unit, unit.GetPosition());
}

bool LocomotionSimulator::SnapToStandableNode(Actor& unit, const fpVector2& point)
{
    iVector2 cell = unit.GetTileOfPoint(point);
    // Downwards past empty, solid and air nodes; the graph ends below every map.
    GraphNode* node = tileMaps_->GetNode(cell);
    while (node != nullptr && IsVoid(*node)) {
        ++cell.y;
        node = tileMaps_->GetNode(cell);
    }
    if (node == nullptr || !node->IsStandable())
        return false;
    unit.locomotion.node = node;
    unit.locomotion.ClearLink();
    rangeDirty_ = true;
    return true;
}

void LocomotionSimulator::UpdateNodeEntity(Actor& unit)
{
    const auto found = world_->nodeEntities.find(unit.locomotion.node);
    if (found == world_->nodeEntities.end())
        return;
    unit.locomotion.nodeEntityId = found->second;
    if (unit.faction != world_->playerFactionName.c_str())
        return;
    if (auto* ladder = dynamic_cast<Ladder*>(world_->registry.Find(found->second)))
        ladder->discovered = true;
}

} // namespace qrn
