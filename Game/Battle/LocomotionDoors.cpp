// Doors on a unit's way: opened for good where the player sees the unit pass, or opened and
// closed behind it without being kept open where the unit moves in the dark.
#include <algorithm>
#include <unordered_set>

#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The path point counted as the way on, ahead of the unit.
constexpr std::size_t kWayAheadPoints = 3;

bool IsPlayerSide(const World& world, const Actor& unit)
{
    return unit.faction == world.playerFactionName.c_str();
}

// The point whose reaching closes the door again: the one after the next, or after the ladder
// links that follow the next point.
std::size_t DoorMarkerIndex(const MovePath& path)
{
    const std::size_t next = path.points.size() - 1;
    if (next == 0)
        return next;
    const GraphNode* nextNode = path.points[next].node;
    if (nextNode == nullptr || nextNode->ladderMark == 0)
        return next - 1;
    std::size_t index = next;
    while (index > 0) {
        const Link* link = index - 1 < path.links.size() ? path.links[index - 1].Get() : nullptr;
        if (link == nullptr || link->type != TypeNumber(LinkType::Ladder))
            break;
        --index;
    }
    return index;
}

} // namespace

bool LocomotionSimulator::IsHidden(const iVector2& cell) const
{
    return world_->IsTileFree(cell, false);
}

std::vector<GraphNode*> LocomotionSimulator::GetDoorSideNodes(const Door& door)
{
    const iVector2 cell = door.GetTilePosition();
    const bool inLadders = door.GetDefinition().InLadders;
    std::vector<GraphNode*> sides;
    for (const iVector2& step :
         {inLadders ? iVector2(0, -1) : iVector2(-1, 0), inLadders ? iVector2(0, 1) : iVector2(1, 0)}) {
        if (GraphNode* node = tileMaps_->GetNode(cell + step))
            sides.push_back(node);
    }
    return sides;
}

bool LocomotionSimulator::OpenDoorsOnTheWay(Actor& unit, const fpRect& rect)
{
    std::vector<Entity*> found;
    physics_->GetObjectsInRect(static_cast<std::uint32_t>(ToNumber(CollisionType::Door)), rect, found);
    std::unordered_set<const Entity*> seen;
    MovePath& path = unit.locomotion.path;
    bool handled = false;
    for (Entity* entity : found) {
        auto* door = dynamic_cast<Door*>(entity);
        // A door has one entry per fixture.
        if (door == nullptr || !seen.insert(door).second)
            continue;
        if (!door->interaction.Enabled || door->interaction.Active || door->dockingDoor)
            continue;
        bool unitHidden = false;
        bool wayHidden = false;
        bool sidesDiffer = false;
        if (!IsPlayerSide(*world_, unit)) {
            const GraphNode* node = unit.locomotion.node;
            unitHidden = IsHidden(node != nullptr ? iVector2(node->tileX, node->tileY) : unit.GetTilePosition());
            if (!path.points.empty()) {
                const std::size_t count = path.points.size();
                const GraphNode* ahead = path.points[count > kWayAheadPoints ? count - kWayAheadPoints : 0].node;
                wayHidden = ahead != nullptr && IsHidden({ahead->tileX, ahead->tileY});
            }
            const std::vector<GraphNode*> sides = GetDoorSideNodes(*door);
            sidesDiffer = sides.size() == 2 &&
                          IsHidden({sides[0]->tileX, sides[0]->tileY}) != IsHidden({sides[1]->tileX, sides[1]->tileY});
        }
        if (!unitHidden && !wayHidden && !sidesDiffer) {
            if (hooks_.setDoorActive)
                hooks_.setDoorActive(*door, true, false, !skipping_);
            else
                tileMaps_->SetDoorActive(*door, true, false);
            handled = true;
            continue;
        }
        if (path.points.empty())
            continue;
        // Seen from one side only: the player watches the door open and close.
        if (unitHidden != wayHidden || sidesDiffer) {
            skipping_ = false;
            SetCharacterInput(*door, "activate");
            world_->PlaySoundAtEntity(*door, door->GetDefinition().ActivateSound, 1.0f, 1.0f);
        }
        PathPoint& marker = path.points[DoorMarkerIndex(path)];
        marker.kind = kDoorMarker;
        marker.value = static_cast<std::int32_t>(door->id.value);
        handled = true;
    }
    return handled;
}

} // namespace qrn
