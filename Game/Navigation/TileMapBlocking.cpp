// Door, hatch and unit blocking on the graph's nodes and links.
#include <cmath>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr std::uint32_t kDoorClosed = KindBits(LinkKind::DoorClosed);
constexpr std::uint32_t kDoorLocked = KindBits(LinkKind::DoorLocked);
constexpr std::uint32_t kEnemy = KindBits(LinkKind::Enemy);

// The cells from floor(low / unit) up to floor(high / unit), the upper end excluded.
std::pair<std::int32_t, std::int32_t> CellRange(float low, float high, float unit)
{
    // With a unit of 10, 25 to 45 gives 2 and 4, so cells 2 and 3; 12 to 18 gives 1 and 1, no cell
    // at all.
    return {FloorToCell(std::floor(static_cast<double>(low) / unit)),
            FloorToCell(std::floor(static_cast<double>(high) / unit))};
}

} // namespace

// Rewrites only the two door bits and keeps the others. A shut door that is unlocked gets the
// closed bit, a shut and locked one gets both, and an open door gets neither, even when it is not
// enabled.
void Link::SetDoorKinds(std::uint32_t& kinds, const Door& door)
{
    const bool open = door.interaction.Active;
    const bool unlocked = door.interaction.Enabled;
    kinds = open ? kinds & ~kDoorClosed : kinds | kDoorClosed;
    kinds = open || unlocked ? kinds & ~kDoorLocked : kinds | kDoorLocked;
}

// Takes the node given, or else looks up the object's own; without either nothing changes, not
// even for a door. Actors that block paths set or clear the enemy bit, doors the door bits, and
// other objects leave the graph alone.
void TileMapSimulator::UpdateObjectLinks(GameObject& object, GraphNode* node)
{
    GraphNode* n = node != nullptr ? node : GetEntityNode(object);
    if (n == nullptr)
        return;
    if (object.IsActor() && static_cast<const Actor&>(object).GetActorDefinition().BlocksPath) {
        // Only units of the other factions stand in the way of the side whose turn it is.
        if (object.destroyState == 0 && !(object.faction == world_->GetActiveFactionName().c_str()))
            n->blockingBits |= kEnemy;
        else
            n->blockingBits &= ~kEnemy;
        if (hooks_.markRangeDirty)
            hooks_.markRangeDirty();
        return;
    }
    auto* door = dynamic_cast<Door*>(&object);
    if (object.GetDefinition().SpecialType != SmartObjectType::Door || door == nullptr)
        return;
    // A given node is the only one marked; otherwise each cell under the door's bounds is.
    if (node != nullptr) {
        Link::SetDoorKinds(node->blockingBits, *door);
    } else {
        const fpRect bounds = door->GetBounds();
        // The shift by one unit puts an edge lying just short of a cell border into the next cell;
        // SetDoorBlocking shifts its cells the same way.
        const auto [x0, x1] = CellRange(bounds.x + 1.0f, bounds.x + 1.0f + bounds.width, kTileWidthUnits);
        const auto [y0, y1] = CellRange(bounds.y + 1.0f, bounds.y + 1.0f + bounds.height, kTileHeightUnits);
        for (std::int32_t row = y0; row < y1; ++row) {
            for (std::int32_t column = x0; column < x1; ++column)
                Link::SetDoorKinds(NodeOrEmpty({column, row}).blockingBits, *door);
        }
    }
    if (door->GetDefinition().InLadders) {
        // A hatch closes the ladder through it both ways.
        if (Link* hatch = FindHatchLink(door->GetTilePosition())) {
            Link::SetDoorKinds(hatch->kind, *door);
            // The way back is a separate link in the other node's list, so it needs its own bits;
            // the first one found is enough.
            for (Link& back : hatch->to->links) {
                if (back.to == hatch->from) {
                    Link::SetDoorKinds(back.kind, *door);
                    break;
                }
            }
        }
    }
    if (hooks_.markRangeDirty)
        hooks_.markRangeDirty();
}

void TileMapSimulator::UpdateActorLinks()
{
    // The actors are gathered first, so the loop that calls out to the hook does not iterate over
    // the registry itself.
    std::vector<Actor*> actors;
    for (const auto& [id, actor] : world_->registry.Actors())
        actors.push_back(actor);
    for (Actor* actor : actors)
        UpdateObjectLinks(*actor);
}

} // namespace qrn
